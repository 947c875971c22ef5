#pragma once

#include "tables/DefOffset.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

class GridModel;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

// The DeviceNet offsets: the nodes of the DeviceNet node file, and for the selected node where each of
// its input and output bytes sits in the PROFINET data areas. Every showing re-reads both files.
class TFDefOffset : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 640;
    static constexpr int ClientHeight = 520;

    explicit TFDefOffset(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;

    qint32 limitIn = 0; // the Offset lists run to limit - 1
    qint32 limitOut = 0;
    QList<DefOffset::TSlave_DN> nodes;

    GridModel *byteInModel = nullptr;
    GridModel *byteOutModel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    // Selecting a node stores the byte grids into the node shown so far, then shows the new one.
    void ACG_DN_SlavesClick();
    void storeGrids();
    void showNode(int node);
    void Btn_OKClick();

    AppContext &ctx_;
    int shownNode_ = -1;
    bool incomplete_ = false;

    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_Select = nullptr;
    QLabel *L_Position = nullptr;
    QLabel *L_Use = nullptr;
    QTableWidget *ACG_DN_Slaves = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_ByteIN = nullptr;
    QWidget *TS_ByteOUT = nullptr;
    QTableView *ACG_ByteIN = nullptr;
    QTableView *ACG_ByteOUT = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
