/*
 * Builds the service-port face over this simulator's state, owned as child.
 */
#include "GatewaySimulator.h"

GatewaySimulator::GatewaySimulator(QObject *parent)
    : QObject(parent), servicePort_(new ServicePortFace(state_, this))
{
}
