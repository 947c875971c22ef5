#pragma once

#include "tables/GridModel.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// The Modbus master access editor: the Read and Write poll tables of a Modbus master variant, checked on
// OK and kept in ModbusAccessFile. Created once at start-up; every showing starts again from the file.
class TFSetAccess : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 927;
    static constexpr int ClientHeight = 337;

    explicit TFSetAccess(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    // The checks of both tables; the first failure is shown and ends them.
    bool Controllo_dati();
    // Row shifting of the two row buttons; `row` is a model row (0 is the grid's row 1).
    void Insert_Row(int row, GridModel &grid);
    void Delete_Row(int row, GridModel &grid);

    // Sizes of the input and output data areas that the Position columns address.
    qint32 NByte_IN = 0;
    qint32 NByte_OUT = 0;

    GridModel *readModel = nullptr;
    GridModel *writeModel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void Hide_Columns();
    void FormShow();
    void bitbtn1Click();
    void Btn_InsertRowClick();
    void Btn_DelRowClick();
    // The grid on the active tab, its model and its current row (row 1 when none is current).
    QTableView *activeGrid() const;

    AppContext &ctx_;

    QWidget *P_Title = nullptr;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_Modbus_Read = nullptr;
    QWidget *TS_Modbus_Write = nullptr;
    QTableView *ACG_Modbus_Read = nullptr;
    QTableView *ACG_Modbus_Write = nullptr;
    QWidget *P_Button = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_DelRow = nullptr;
    QPushButton *Btn_InsRow = nullptr;
};
