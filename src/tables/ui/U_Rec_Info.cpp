/*
 * Provides the dialog that edits a CAN byte map: for each frame of the frames file, which PROFINET
 * byte each of its up to eight CAN bytes goes to. The constructor builds the widgets and then
 * their texts. Every showing that is not a restore reloads both files into frames and Num_Byte_Max
 * and refills the frame list. Picking a frame refills the boxes from frames, and leaving a box
 * writes a valid value back into frames. OK checks the box still focused, then the whole map, and
 * saves before closing.
 */
#include "tables/ui/U_Rec_Info.h"

#include "common/AtomicFile.h"
#include "tables/ui/MemberFiles.h"
#include "texts/ui/FormStyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

using namespace CanByteMaps;

namespace {

constexpr int PanelTop = 96;
constexpr int PanelPitch = 32;

} // namespace

TFCanByteMap::TFCanByteMap(Map map, AppContext &context, QWidget *parent)
    : QDialog(parent), d_(description(map)), ctx_(context)
{
    setObjectName(QString(d_.className).mid(1));
    FormCreate();
    Set_Lang();
}

void TFCanByteMap::FormCreate()
{
    // The shared frame builds the title and the OK and Cancel buttons; only OK gets a handler
    // here.
    const MapEditorFrame frame = addMapEditorFrame(this, ClientWidth, ClientHeight, ctx_.state.SoftwareCode);
    L_SW_Code = frame.L_SW_Code;
    L_SW_Desc = frame.L_SW_Desc;
    Btn_OK = frame.Btn_OK;
    Btn_Cancel = frame.Btn_Cancel;
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });

    L_CobId = FormStyle::addLabel(this, "L_CobId", 12, PanelTop - 22);
    L_Bytes = FormStyle::addLabel(this, "L_Bytes", 160, PanelTop - 22);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Height 8 × 32 − 6 = 250, so the list ends level with the bottom of the eighth panel (96 + 7
    // × 32 + 26 = 346).
    ListBox1->setGeometry(12, PanelTop, 136, 8 * PanelPitch - 6);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });

    for (int k = 0; k < BytesPerFrame; ++k) {
        QWidget *p = new QWidget(this);
        p->setObjectName(QStringLiteral("Panel%1").arg(k + 1));
        // Panel k sits 32 px below panel k − 1, the first at 96; its width 560 − 172 = 388 ends 12
        // px from the right edge.
        p->setGeometry(160, PanelTop + k * PanelPitch, ClientWidth - 172, PanelPitch - 6);
        Panels[k] = p;
        L_Byte[k] = FormStyle::addLabel(p, "L_Byte", 4, 5);
        L_Byte[k]->setObjectName(QStringLiteral("L_Byte%1").arg(k + 1));
        Edits[k] = new QLineEdit(p);
        Edits[k]->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        Edits[k]->setGeometry(196, 1, 56, 22);
        // Focus leaving a box reaches eventFilter, which is where a typed value is checked and
        // stored.
        Edits[k]->installEventFilter(this);
        L_Profinet[k] = FormStyle::addLabel(p, "L_Profinet", 260, 5);
        L_Profinet[k]->setObjectName(QStringLiteral("L_Profinet%1").arg(k + 1));
        L_NotInUse[k] = FormStyle::addLabel(p, "L_NotInUse", 290, 5);
        L_NotInUse[k]->setObjectName(QStringLiteral("L_NotInUse%1").arg(k + 1));
        FormStyle::setTextColour(L_NotInUse[k], QColor(160, 0, 0));
    }
}

void TFCanByteMap::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[d_.caption]);
    L_SW_Desc->setText(t[d_.caption + 1]);
    L_SW_Desc->adjustSize();
    Btn_OK->setText(t[d_.caption + 2]);
    Btn_Cancel->setText(t[d_.caption + 3]);
    L_CobId->setText(t[d_.caption + 4]);
    L_Bytes->setText(t[d_.caption + 5]);
    for (QLabel *label : {L_CobId, L_Bytes})
        label->adjustSize();
    for (int k = 0; k < BytesPerFrame; ++k) {
        L_Byte[k]->setText(t[byteLabelText(d_, k + 1)]);
        L_Profinet[k]->setText(t[ofProfinetText(d_)]);
        L_NotInUse[k]->setText(t[notInUseText(d_)]);
        for (QLabel *label : {L_Byte[k], L_Profinet[k], L_NotInUse[k]})
            label->adjustSize();
        // Moved after adjustSize so the label follows the translated width of the PROFINET label,
        // 12 px to its right.
        L_NotInUse[k]->move(L_Profinet[k]->x() + L_Profinet[k]->width() + 12, L_NotInUse[k]->y());
    }
}

void TFCanByteMap::showEvent(QShowEvent *event)
{
    // A restore from minimised is no new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFCanByteMap::FormShow()
{
    const Loaded loaded =
        loadConfiguration(d_.map, ctx_.state.*configurationFile(d_.framesFile).path,
                          ctx_.state.*configurationFile(d_.file).path, ctx_.state.ParGenFile);
    Num_Byte_Max = loaded.Num_Byte_Max;
    frames = loaded.frames;

    // Signals are off while the list is rebuilt, so the boxes are not refilled from a half-filled
    // list.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    for (const Frame &frame : frames)
        ListBox1->addItem(frame.cobId);
    ListBox1->blockSignals(false);
    incomplete_ = loaded.problem.incomplete;
    if (!frames.isEmpty())
        ListBox1->setCurrentRow(0);
    // Also called directly because an empty list signals no row change; with no frame every panel
    // is disabled and shows none, and no not-in-use label appears.
    ListBox1Click();
    reportLoadProblem(this, ctx_, loaded.problem);
}

void TFCanByteMap::ListBox1Click()
{
    const int f = ListBox1->currentRow();
    const bool any = f >= 0 && f < frames.size();
    for (int k = 0; k < BytesPerFrame; ++k) {
        // A frame of Dimension 5 enables boxes 1 to 5; boxes 6 to 8 show none and their not-in-use
        // label.
        const bool used = any && k < frames[f].info.Dimension;
        Panels[k]->setEnabled(used);
        Edits[k]->setText(used ? boxText(frames[f].info.Pos[k]) : QStringLiteral("none"));
        L_NotInUse[k]->setVisible(any && !used);
    }
}

bool TFCanByteMap::eventFilter(QObject *watched, QEvent *event)
{
    // While an error is being reported, a focus-out from a box is not treated as leaving it, so
    // the same text is not checked and reported a second time.
    if (event->type() == QEvent::FocusOut && !reporting_)
        for (int k = 0; k < BytesPerFrame; ++k)
            if (watched == Edits[k]) {
                EditExit(k + 1);
                break;
            }
    return QDialog::eventFilter(watched, event);
}

bool TFCanByteMap::EditExit(int byte)
{
    const int f = ListBox1->currentRow();
    // No frame, or a byte past the frame's Dimension: nothing to store, and true so that OK goes
    // on.
    if (f < 0 || f >= frames.size() || byte > frames[f].info.Dimension)
        return true;
    QString message;
    const std::optional<qint32> value =
        readBox(Edits[byte - 1]->text(), byte, Num_Byte_Max, d_.map, ctx_.state.texts, &message);
    if (value) {
        frames[f].info.Pos[byte - 1] = *value;
        return true;
    }
    reporting_ = true;
    ctx_.messages.error(this, message);
    reporting_ = false;
    // The focus goes back once the click that took it away has been handled.
    QLineEdit *edit = Edits[byte - 1];
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        edit->selectAll();
    });
    return false;
}

void TFCanByteMap::Btn_OKClick()
{
    // The box being edited has not been left when OK is pressed by keyboard.
    for (int k = 1; k <= BytesPerFrame; ++k)
        if (Edits[k - 1]->hasFocus() && !EditExit(k))
            return;
    if (const std::optional<Failure> failure = check(d_.map, frames, Num_Byte_Max, ctx_.state.texts)) {
        // The row is set first: its change refills the boxes with the failing frame before the
        // failing byte's box takes the focus.
        ListBox1->setCurrentRow(failure->frame);
        Edits[failure->byte - 1]->setFocus();
        ctx_.messages.error(this, failure->message);
        return;
    }
    // A false result leaves the dialog open with the edits kept.
    if (!saveMemberFile(this, ctx_, d_.file, documentBytes(d_.map, frames), incomplete_))
        return;
    accept();
}
