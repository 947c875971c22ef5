#pragma once

// The one window of every access-table editor: a title panel, the member's tables (on the tabs of
// PageControl1, or one grid), and the button panel with OK, Cancel, Delete Row and Insert Row. Everything
// it does comes from the member's description (tables/TableFamily.h); a member with more to show derives
// from it and adds its controls to the panels.
//
// Created on first use by the main window, never at start-up; Set_Lang runs at creation and again on a
// language change. Every showing starts again from the file: the grids are reset, the limits read from
// ParGen.xml, and the member's file loaded.

#include "tables/GridModel.h"
#include "tables/TableFamily.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

class TFTableEditor : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int TitleHeight = 64;
    static constexpr int ButtonPanelHeight = 44;

    TFTableEditor(const TableFamily::Member &member, AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    // The checks OK makes, the first failure shown in an error box; true when all pass.
    bool Controllo_dati();
    // Row shifting of the two row buttons; `row` is a model row (0 is the grid's row 1).
    void Insert_Row(int row, GridModel &grid);
    void Delete_Row(int row, GridModel &grid);

    const TableFamily::Member &member() const { return member_; }
    GridModel *model(int table) const { return models_.value(table); }
    QTableView *grid(int table) const { return grids_.value(table); }
    // The limits read at the last showing.
    const TableFamily::Limits &limits() const { return limits_; }
    // The member's file in the active configuration (empty while none is active).
    QString filePath() const;

protected:
    void showEvent(QShowEvent *event) override;
    // A showing: reset, limits, load. Members that show more extend it.
    virtual void FormShow();
    // The table of the active tab (0 for a single grid).
    int activeTable() const;

    AppContext &ctx_;
    QWidget *P_Title = nullptr;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QTabWidget *PageControl1 = nullptr; // members with tabs only
    QWidget *P_Button = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_DelRow = nullptr; // members with row buttons only
    QPushButton *Btn_InsRow = nullptr;

private:
    void FormCreate();
    void bitbtn1Click();
    void Btn_InsertRowClick();
    void Btn_DelRowClick();
    QList<const GridModel *> constGrids() const;

    const TableFamily::Member &member_;
    QList<GridModel *> models_;
    QList<QTableView *> grids_;
    QList<QWidget *> tabs_;
    TableFamily::Limits limits_;
    bool loadIncomplete_ = false; // the file shown was not read completely: OK asks before replacing it
};
