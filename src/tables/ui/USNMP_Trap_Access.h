#pragma once

#include "tables/ui/UTableEditor.h"

#include <QStringList>

// The SNMP trap editor: the family's editor with an Enable column that numbers the enabled rows, copy and
// paste of rows through the shared row clipboard, header hints, and the Enter jump and title double
// click of the grid settings. Its file is SnmpTrapFile, which the MIB generator reads.
class TFSNMP_Trap_Access : public TFTableEditor {
    Q_OBJECT
public:
    explicit TFSNMP_Trap_Access(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;

    // The sizes of the data areas that the Position lists run over, set at every showing.
    qint32 NByte_IN = 0;
    qint32 NByte_OUT = 0;
    // Header hints of the visible columns from column 1 on, in their order.
    QStringList Hint_SNMP_Read;
    QStringList Hint_SNMP_Write;
    // The row clipboard holds a row copied from that tab during this showing.
    bool Do_Copy_In_Read = false;
    bool Do_Copy_In_Write = false;

    // The hint over header column `column` of `table`; empty where there is none.
    QString SGA_GridHint(int table, int column) const;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Hide_Columns();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // A click on an Enable box renumbers the enabled rows of that grid.
    void ACG_SNMP_ReadCheckBoxClick(int table);

    QPushButton *Btn_CopyRow = nullptr;
    QPushButton *Btn_PasteRow = nullptr;
};
