#pragma once

// A gateway of the family played on loopback, for trying the configurator by hand and for tests in the
// same process: one state, and a face per port it serves. Used by the gateway-sim program and, on
// ephemeral ports, by the test suite.

#include "GatewayState.h"
#include "ServicePortFace.h"

#include <QHostAddress>
#include <QObject>

class GatewaySimulator : public QObject {
    Q_OBJECT
public:
    // The address the dialog on the same machine reaches it at by default.
    static inline const QHostAddress DefaultAddress{QStringLiteral("127.0.0.2")};

    explicit GatewaySimulator(QObject *parent = nullptr);

    GatewayState &state() { return state_; }
    ServicePortFace &servicePort() { return *servicePort_; }

private:
    GatewayState state_;
    ServicePortFace *servicePort_;
};
