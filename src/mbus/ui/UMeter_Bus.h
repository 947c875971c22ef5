#pragma once

#include "mbus/MBusNetwork.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFNewIDNode;

// The M-Bus network editor: the nodes and variables of MBusNetworkFile as a tree beside a node page and a
// variable page, with copy and paste, the byte count, import of a network file and the CSV address map.
// Created on first use and kept for the run, so its clipboard outlives closing it; every showing reloads
// the network file and the parameter file.
class TFMeter_Bus : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 780;
    static constexpr int ClientHeight = 550;

    explicit TFMeter_Bus(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;

    // The selection, resolved by position in the tree: it runs on every click and change of selection.
    void TWClick();
    void Aggiorna_Label();
    // Lays the variable page out for a "By Type" (0) or "By Position" (any other) list.
    void Sposta_Oggetti_Var(quint8 Var_type);
    void Aggiorna_Label_Num_Byte();
    // The node check: both address fields (the chosen one within its range), then a free address.
    std::optional<MBusNetwork::NodeAddresses> Controllo_Dati_New_Nodo();
    bool Controllo_Dati_New_Var();
    // False (with text 789) when another node has address ID; the kind of address is not compared.
    bool Check_Node_ID(qint32 ID);
    // False (with text 789) when a node has address ID with the addressing Type_ID.
    bool Check_Node_ID2(qint32 ID, qint32 Type_ID);

    // The file choosers of Import and of the address map; tests put scripts in their place.
    std::function<QString(QWidget *owner, const QString &directory)> chooseImportFile;
    std::function<QString(QWidget *owner, const QString &directory)> chooseMapFile;

    TNodi Nodi_List;
    QTreeWidgetItem *NODE_ORIG = nullptr;
    QTreeWidgetItem *NODE_ID = nullptr;
    QTreeWidgetItem *SELECT_NODE = nullptr;
    int IND_NODO = -1;
    int IND_VAR = -1;
    std::optional<TVariabile> Copy_Var;
    std::optional<TNodo> Copy_Node;
    bool Is_Change = false;
    bool Auto_Calc_Byte_Used = false;
    qint32 Working_Mode = 0;
    qint32 Num_Byte_Par_Gen = 1439;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void createNodePage(QWidget *page);
    void createVariablePage(QWidget *page);
    void FormShow();
    void clearTree();
    void btn_Add_NodeClick();
    void btn_Add_VarClick();
    void btn_Delete_ItemClick();
    void CopyVariable1Click();
    void PasteVariable1Click();
    void CopyNode1Click();
    void PasteNode1Click();
    void LbButton2Click();
    void LbButton4Click();
    void Btn_ImportNetClick();
    void Btn_Export_MapClick();
    void CB_Var_ToDChange();
    void CB_Var_DimChange();
    void Select_Width_ComboBox(QComboBox *CB, int extra);
    void showNode(const TNodo &node);
    void showVariable(const TVariabile &variable);
    TNodo nodeFromPage(const MBusNetwork::NodeAddresses &addresses) const;
    TVariabile variableFromPage() const;
    // Appends a node with its variables to the list and to the tree.
    void appendNode(const TNodo &node, const QString &addressText);
    void appendVariable(int nodeIndex, QTreeWidgetItem *nodeItem, const TVariabile &variable);
    void setNodeButtonModifies(bool modifies);
    void setVariableButtonModifies(bool modifies);
    bool selectionIsNode() const { return IND_NODO >= 0 && IND_VAR < 0; }
    TFNewIDNode *newIdNode();

    AppContext &ctx_;
    // Why the network file could not be loaded; OK then refuses to overwrite it.
    QString loadError_;
    bool nodeButtonModifies_ = false;
    bool variableButtonModifies_ = false;
    TFNewIDNode *FNewIDNode = nullptr;

    QWidget *P_Title = nullptr;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_MBus_NumByte = nullptr;
    QTreeWidget *TW = nullptr;
    QMenu *PM_CopyPaste = nullptr;
    QAction *CopyVariable1 = nullptr;
    QAction *PasteVariable1 = nullptr;
    QAction *CopyNode1 = nullptr;
    QAction *PasteNode1 = nullptr;
    QAction *DeleteItems1 = nullptr;
    QTabWidget *AdvPageControl1 = nullptr;
    QWidget *AdvTabSheet1 = nullptr;
    QWidget *AdvTabSheet2 = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_ImportNet = nullptr;
    QPushButton *Btn_Export_Map = nullptr;

    QCheckBox *CB_Enable_Node = nullptr;
    QLabel *L_New_Node_Desc = nullptr;
    QLineEdit *E_New_Node_Desc = nullptr;
    QRadioButton *RB_ID_Primary = nullptr;
    QLineEdit *E_New_Node_ID_Pri = nullptr;
    QRadioButton *RB_ID_Secondary = nullptr;
    QLineEdit *E_New_Node_ID_Sec = nullptr;
    QCheckBox *CB_Node_State = nullptr;
    QCheckBox *CB_Ident_Num = nullptr;
    QLabel *L_Swap_IN = nullptr;
    QComboBox *CB_Swap_IN = nullptr;
    QCheckBox *CB_BCDtoINT_IN = nullptr;
    QCheckBox *CB_SND_NKE = nullptr;
    QCheckBox *CB_Reset_App = nullptr;
    QLabel *L_Var_Type = nullptr;
    QComboBox *CB_Var_Type = nullptr;
    QLabel *L_Cut_After = nullptr;
    QComboBox *CB_Cut_After = nullptr;
    QLabel *L_Frames = nullptr;
    QPushButton *btn_Add_Node = nullptr;

    QCheckBox *CB_Var_En = nullptr;
    QLabel *L_New_Var_Desc = nullptr;
    QLineEdit *E_New_Var_Desc = nullptr;
    QLabel *L_Var_ToD = nullptr;
    QComboBox *CB_Var_ToD = nullptr;
    QLabel *L_VIF_ASCII = nullptr;
    QLineEdit *E_VIF_ASCII = nullptr;
    QLabel *L_Var_FF = nullptr;
    QComboBox *CB_Var_FF = nullptr;
    QLabel *L_Var_Dim = nullptr;
    QComboBox *CB_Var_Dim = nullptr;
    QLabel *L_Length = nullptr;
    QLineEdit *E_Length = nullptr;
    QLabel *L_Var_Unit = nullptr;
    QComboBox *CB_Var_Unit = nullptr;
    QCheckBox *CB_Scale = nullptr;
    QLabel *L_Sto_Num = nullptr;
    QLineEdit *E_Sto_Num = nullptr;
    QLabel *L_Tariff = nullptr;
    QLineEdit *E_Tariff = nullptr;
    QLabel *L_VIFE = nullptr;
    QComboBox *CB_VIFE = nullptr;
    QCheckBox *CB_BCDtoINT = nullptr;
    QCheckBox *CB_SWAP = nullptr;
    QCheckBox *CB_TP_MR = nullptr;
    QLabel *L_Position = nullptr;
    QLineEdit *E_Position = nullptr;
    QCheckBox *CB_ForceInt32 = nullptr;
    QPushButton *btn_Add_Var = nullptr;

    // The variable page's rows in their order; Sposta_Oggetti_Var shows and places them by list type.
    struct VariableRow {
        QWidget *label;
        QWidget *field;
        bool byType;
        bool byPosition;
    };
    QList<VariableRow> variableRows_;
};
