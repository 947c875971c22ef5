/*
 * Declares the dialog for choosing an existing configuration; the caller reads Name_Conf once the
 * dialog is accepted.
 */
#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// Lists the configuration folders and hands the chosen name to the main window.
class TFOpenConf : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    explicit TFOpenConf(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    void Load_Existing_Configuration();

    // Folder names as last loaded by Load_Existing_Configuration, in the order the list shows
    // them.
    QStringList SL;
    // Empty when the list has no entries.
    QString Name_Conf;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppContext &ctx_;
    QLabel *L_SW_Desc = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
