#pragma once

#include "tables/ui/UTableEditor.h"

// The Modbus master access editor: the Read and Write poll tables of a Modbus master variant, checked on
// OK and kept in ModbusAccessFile.
class TFSetAccess : public TFTableEditor {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 927;
    static constexpr int ClientHeight = 337;

    explicit TFSetAccess(AppContext &context, QWidget *parent = nullptr);

    // Sizes of the input and output data areas that the Position columns address, set at every showing.
    qint32 NByte_IN = 0;
    qint32 NByte_OUT = 0;

    GridModel *readModel = nullptr;
    GridModel *writeModel = nullptr;

protected:
    void FormShow() override;
};
