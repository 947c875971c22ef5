#pragma once

#include "tables/CanByteMaps.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The CAN frame byte maps, receive (TF_Rec_Info) and send (TF_Sen_Info): a list of the frames of the
// frames file and, for the selected frame, eight boxes naming the PROFINET byte of each CAN byte. Every
// showing re-reads both files.
class TFCanByteMap : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 560;
    static constexpr int ClientHeight = 420;

    TFCanByteMap(CanByteMaps::Map map, AppContext &context, QWidget *parent);

    void Set_Lang() override;

    qint32 Num_Byte_Max = 0;
    QList<CanByteMaps::Frame> frames;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void ListBox1Click();
    // Leaving box `byte` (1..8): stores a valid value for the selected frame, else reports it. True when
    // the box's text was stored.
    bool EditExit(int byte);
    void Btn_OKClick();

    const CanByteMaps::MapDescription &d_;
    AppContext &ctx_;
    bool incomplete_ = false; // a file of the last showing could not be read completely
    bool reporting_ = false;  // a box's error is on screen: its focus change is no new exit

    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_CobId = nullptr;
    QLabel *L_Bytes = nullptr;
    QListWidget *ListBox1 = nullptr;
    std::array<QWidget *, 8> Panels{};
    std::array<QLabel *, 8> L_Byte{};
    std::array<QLineEdit *, 8> Edits{};
    std::array<QLabel *, 8> L_Profinet{};
    std::array<QLabel *, 8> L_NotInUse{};
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};

class TF_Rec_Info : public TFCanByteMap {
    Q_OBJECT
public:
    explicit TF_Rec_Info(AppContext &context, QWidget *parent = nullptr)
        : TFCanByteMap(CanByteMaps::Map::Receive, context, parent)
    {
    }
};

class TF_Sen_Info : public TFCanByteMap {
    Q_OBJECT
public:
    explicit TF_Sen_Info(AppContext &context, QWidget *parent = nullptr)
        : TFCanByteMap(CanByteMaps::Map::Send, context, parent)
    {
    }
};
