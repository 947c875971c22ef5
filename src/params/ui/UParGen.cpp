/*
 * Builds and runs the communication-parameters dialog. FormCreate lays out a PROFINET group and a
 * Modbus slave group, and Set_Lang then fills every caption from the text table. Each
 * non-spontaneous showing reads the ParGen file and pushes its texts into the controls through
 * showTexts. OK runs Controllo_Dati, re-reads the file so a damaged one is not overwritten, then
 * saves controlTexts. Every user edit sets Is_Change through On_Change, which Cancel and Escape
 * consult before discarding. The twelve address fields live in addressChain_, which the "." key
 * filter and the load and save loops all index in the same order, matching the keys from
 * PROFINET_IP1 onward.
 */
#include "params/ui/UParGen.h"

#include "texts/ui/FormStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

using ParGen::Key;

namespace {

// Height of every line edit and list. It also feeds the PROFINET group's height, so changing it
// moves the group's bottom edge and everything placed below it.
constexpr int EditHeight = 21;
constexpr int LabelLeft = 16;
// Right-hand column of the groups: the name of station, the byte counts and the lists start here.
constexpr int FieldLeft = 147;
constexpr int FieldRight = 274;
constexpr int GroupLeft = 8;
// Groups are centred with equal margins: 312 - 2 * 8 = 296 pixels wide.
constexpr int GroupWidth = TFParGen::ClientWidth - 2 * GroupLeft;
constexpr int ButtonWidth = 95;
constexpr int ButtonHeight = 30;

// Letters become lower case as they enter the field, typed or pasted alike.
class LowerCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Never rejects anything: after lowering, every input is Acceptable, so the field's max length
    // is the only limit on what is typed.
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

// One bounds check for Controllo_Dati. The field's text must parse to an integer from min to max
// inclusive, and message is the text-table index shown when it does not.
struct RangeCheck {
    QLineEdit *field;
    int min;
    int max;
    int message;
};

// Captions sit 3 pixels below their row's top, the row being the one whose edit starts at `top`.
QLabel *addCaption(QWidget *parent, const char *name, int top)
{
    return FormStyle::addLabel(parent, name, LabelLeft, top + 3);
}

} // namespace

// FormCreate must run before Set_Lang, because Set_Lang writes into the widgets that FormCreate
// creates.
TFParGen::TFParGen(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FParGen"));
    FormCreate();
    Set_Lang();
}

// Every edit reports textChanged to On_Change. Qt emits that signal for programmatic setText as
// well, which is why FormCreate and FormShow clear Is_Change after filling the fields.
QLineEdit *TFParGen::addEdit(QWidget *parent, const char *name, int left, int top, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, EditHeight);
    connect(edit, &QLineEdit::textChanged, this, &TFParGen::On_Change);
    return edit;
}

// Every list spans the right-hand column, 274 - 147 = 127 pixels. Like the edits, its
// currentIndexChanged also fires on setCurrentIndex during loading.
QComboBox *TFParGen::addList(QWidget *parent, const char *name, int top, const QStringList &entries)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(FieldLeft, top, FieldRight - FieldLeft, EditHeight);
    list->addItems(entries);
    connect(list, &QComboBox::currentIndexChanged, this, &TFParGen::On_Change);
    return list;
}

void TFParGen::FormCreate()
{
    // Turns one of ParGen's Latin-1 lists into the QStringList that addList expects.
    const auto entries = [](const auto &list) {
        QStringList texts;
        for (const QLatin1StringView entry : list)
            texts.append(entry);
        return texts;
    };

    // Only the description label of the title panel is kept, so Set_Lang can translate it.
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;

    // PROFINET: the three address rows, the fixed port, the name of station and the two byte counts.
    constexpr int profinetTop = 70;
    // Row tops are relative to the PROFINET group box, not to the window.
    constexpr int ipTop = 30, smTop = 64, gatTop = 98, portTop = 132, nameTop = 214;
    constexpr int nbInTop = 276, nbOutTop = 310;
    GB_PROFINET = new QGroupBox(this);
    GB_PROFINET->setObjectName(QStringLiteral("GB_PROFINET"));
    // Group height is the last row's top plus its edit plus a 15-pixel margin: 310 + 21 + 15 =
    // 346.
    GB_PROFINET->setGeometry(GroupLeft, profinetTop, GroupWidth, nbOutTop + EditHeight + 15);

    // Creates one dotted address row. The four octet edits, 36 pixels wide, go at 112, 154, 196
    // and 238 and are stored in addressChain_[first] to [first + 3]. Each of the first three gets
    // a "." label 1 pixel past its right edge, e.g. 112 + 36 + 1 = 149.
    const auto addressRow = [this](const char *const names[4], int top, int first) {
        constexpr int octetWidth = 36, octetLeft = 112, octetPitch = 42;
        for (int i = 0; i < 4; ++i) {
            addressChain_[first + i] =
                addEdit(GB_PROFINET, names[i], octetLeft + i * octetPitch, top, octetWidth);
            if (i < 3) {
                QLabel *dot = FormStyle::addLabel(GB_PROFINET, "",
                                                  octetLeft + i * octetPitch + octetWidth + 1, top + 5);
                dot->setText(QStringLiteral("."));
            }
        }
    };
    static const char *const ipNames[4] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    static const char *const smNames[4] = {"E_SM1", "E_SM2", "E_SM3", "E_SM4"};
    static const char *const gatNames[4] = {"E_GAT1", "E_GAT2", "E_GAT3", "E_GAT4"};
    L_PROFINET_IP_Add = addCaption(GB_PROFINET, "L_PROFINET_IP_Add", ipTop);
    addressRow(ipNames, ipTop, 0);
    L_PROFINET_Subnet_Mask = addCaption(GB_PROFINET, "L_PROFINET_Subnet_Mask", smTop);
    addressRow(smNames, smTop, 4);
    // The gateway row has a check box in place of a caption. Its clicked signal fires only on user
    // clicks, not on setChecked, so loading does not mark a change.
    CB_EN_GAT = new QCheckBox(GB_PROFINET);
    CB_EN_GAT->setObjectName(QStringLiteral("CB_EN_GAT"));
    CB_EN_GAT->move(LabelLeft, gatTop + 2);
    connect(CB_EN_GAT, &QCheckBox::clicked, this, &TFParGen::On_Change);
    addressRow(gatNames, gatTop, 8);
    // The named members are aliases of the chain slots, so the two always refer to the same
    // widgets.
    E_IP1 = addressChain_[0], E_IP2 = addressChain_[1], E_IP3 = addressChain_[2], E_IP4 = addressChain_[3];
    E_SM1 = addressChain_[4], E_SM2 = addressChain_[5], E_SM3 = addressChain_[6], E_SM4 = addressChain_[7];
    E_GAT1 = addressChain_[8], E_GAT2 = addressChain_[9], E_GAT3 = addressChain_[10],
    E_GAT4 = addressChain_[11];
    // The filter lets "." jump to the next address field; see eventFilter.
    for (QLineEdit *field : addressChain_)
        field->installEventFilter(this);

    L_PROFINET_Port = addCaption(GB_PROFINET, "L_PROFINET_Port", portTop);
    // Disabled, so the user cannot edit it. showTexts always fills it with ParGen::FixedPort, and
    // Controllo_Dati accepts 34964 only.
    E_PORT = addEdit(GB_PROFINET, "E_PORT", 82, portTop, 192);
    E_PORT->setEnabled(false);

    L_PROFINET_Name_Station =
        FormStyle::addLabel(GB_PROFINET, "L_PROFINET_Name_Station", LabelLeft, nameTop - 20);
    E_Profinet_Name_Station =
        addEdit(GB_PROFINET, "E_Profinet_Name_Station", LabelLeft, nameTop, FieldRight - LabelLeft);
    // Typing stops at 15 characters. showTexts may raise this limit for a longer stored name.
    E_Profinet_Name_Station->setMaxLength(NameMaxLength);
    E_Profinet_Name_Station->setValidator(new LowerCaseValidator(E_Profinet_Name_Station));

    L_PROFINET_Byte_IN = addCaption(GB_PROFINET, "L_PROFINET_Byte_IN", nbInTop);
    E_NB_IN_PROFINET = addEdit(GB_PROFINET, "E_NB_IN_PROFINET", FieldLeft, nbInTop, FieldRight - FieldLeft);
    L_PROFINET_Byte_OUT = addCaption(GB_PROFINET, "L_PROFINET_Byte_OUT", nbOutTop);
    E_NB_OUT_PROFINET =
        addEdit(GB_PROFINET, "E_NB_OUT_PROFINET", FieldLeft, nbOutTop, FieldRight - FieldLeft);

    // Modbus Slave: the serial port of the gateway's Modbus slave side.
    constexpr int serialTop = 26, baudTop = 58, parityTop = 90, idTop = 122, readIrTop = 156,
                  checkHeight = 17;
    GB_Modbus_Slave = new QGroupBox(this);
    GB_Modbus_Slave->setObjectName(QStringLiteral("GB_Modbus_Slave"));
    // The Modbus group starts 6 pixels below the PROFINET group. bottom() is the last pixel row,
    // hence the + 1. Its height is 156 + 17 + 15 = 188.
    GB_Modbus_Slave->setGeometry(GroupLeft, GB_PROFINET->geometry().bottom() + 1 + 6, GroupWidth,
                                 readIrTop + checkHeight + 15);
    L_ModSlave_Serial = addCaption(GB_Modbus_Slave, "L_ModSlave_Serial", serialTop);
    CB_Serial_Modbus_Slave =
        addList(GB_Modbus_Slave, "CB_Serial_Modbus_Slave", serialTop, entries(ParGen::SerialList));
    L_ModSlave_Baud = addCaption(GB_Modbus_Slave, "L_ModSlave_Baud", baudTop);
    CB_Baud_Modbus_Slave =
        addList(GB_Modbus_Slave, "CB_Baud_Modbus_Slave", baudTop, entries(ParGen::BaudList));
    L_ModSlave_Par = addCaption(GB_Modbus_Slave, "L_ModSlave_Par", parityTop);
    CB_Par_Modbus_Slave =
        addList(GB_Modbus_Slave, "CB_Par_Modbus_Slave", parityTop, entries(ParGen::ParityList));
    L_ModSlave_IDDev = addCaption(GB_Modbus_Slave, "L_ModSlave_IDDev", idTop);
    E_ID_Modbus_Slave =
        addEdit(GB_Modbus_Slave, "E_ID_Modbus_Slave", FieldLeft, idTop, FieldRight - FieldLeft);
    CB_Read_IR = new QCheckBox(GB_Modbus_Slave);
    CB_Read_IR->setObjectName(QStringLiteral("CB_Read_IR"));
    CB_Read_IR->setGeometry(LabelLeft, readIrTop, GroupWidth - LabelLeft - 4, checkHeight);
    connect(CB_Read_IR, &QCheckBox::clicked, this, &TFParGen::On_Change);

    // The buttons sit 13 pixels below the Modbus group, right-aligned to the groups' right edge, 8
    // + 296 = 304.
    const int buttonsTop = GB_Modbus_Slave->geometry().bottom() + 1 + 13;
    const int groupRight = GroupLeft + GroupWidth;
    // OK's left edge is 304 - 2 * 95 - 5 = 109 and Cancel's is 304 - 95 = 209, leaving a 5-pixel
    // gap between them.
    Btn_OK = FormStyle::addFlatButton(this, "Btn_OK", groupRight - 2 * ButtonWidth - 5, buttonsTop,
                                      ButtonWidth, ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel =
        FormStyle::addFlatButton(this, "Btn_Cancel", groupRight - ButtonWidth, buttonsTop, ButtonWidth,
                                 ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Cancel));
    Btn_OK->setIconSize(QSize(18, 18));
    Btn_Cancel->setIconSize(QSize(18, 18));
    // Enter triggers OK. Cancel is not auto-default, so giving it focus does not make Enter
    // cancel.
    Btn_OK->setDefault(true);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_Cancel_Click);

    // The window height is 54 pixels past the Modbus group's bottom, which leaves room for the
    // buttons.
    FormStyle::applyFixedForm(this, ClientWidth, GB_Modbus_Slave->geometry().bottom() + 1 + 54);

    // What shows when the very first load fails; any later failure keeps the previous showing's values.
    ParGen::Texts initial = ParGen::newConfigurationTexts();
    // Four of the new-configuration entries are overridden with "0" before the first showing.
    initial[ParGen::index(Key::MODBUS_SLAVE_NB_IN)] = QStringLiteral("0");
    initial[ParGen::index(Key::MODBUS_SLAVE_NB_OUT)] = QStringLiteral("0");
    initial[ParGen::index(Key::MODBUS_SLAVE_IDDEVICE)] = QStringLiteral("0");
    initial[ParGen::index(Key::MODBUS_SLAVE_READ_INPUT_REG)] = QStringLiteral("0");
    showTexts(initial);
    // The setText calls above emitted textChanged, so the flag is cleared to start clean.
    Is_Change = false;
}

// The numbers are text-table indices. adjustSize lets each label and check box grow to fit its
// translated text.
void TFParGen::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[86]);
    const auto caption = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
    };
    caption(L_SW_Desc, t[87]);
    GB_PROFINET->setTitle(t[88]);
    caption(L_PROFINET_IP_Add, t[89]);
    caption(L_PROFINET_Subnet_Mask, t[90]);
    CB_EN_GAT->setText(t[91]);
    CB_EN_GAT->adjustSize();
    caption(L_PROFINET_Port, t[92]);
    caption(L_PROFINET_Name_Station, t[93]);
    caption(L_PROFINET_Byte_IN, t[97]);
    caption(L_PROFINET_Byte_OUT, t[98]);
    GB_Modbus_Slave->setTitle(t[120]);
    caption(L_ModSlave_Serial, t[121]);
    caption(L_ModSlave_Baud, t[122]);
    caption(L_ModSlave_Par, t[123]);
    caption(L_ModSlave_IDDev, t[124]);
    CB_Read_IR->setText(t[968]);
    Btn_OK->setText(t[149]);
    Btn_Cancel->setText(t[150]);
}

void TFParGen::showEvent(QShowEvent *event)
{
    // A restore from minimised shows the window again without a new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    // The base class still handles every show, spontaneous or not.
    QDialog::showEvent(event);
}

// Reads the file in Dialog mode. On failure the error is shown and the controls keep their current
// contents.
void TFParGen::FormShow()
{
    const ParGen::ReadResult read = ParGen::readParGen(ctx_.state.ParGenFile, ParGen::Reader::Dialog);
    if (read.failed()) {
        // The user sees why; the controls keep what they showed, and OK will not overwrite the file.
        ctx_.messages.error(this, read.error);
    } else {
        ParGen::Texts texts = read.texts;
        // Stored list positions outside 0 to count - 1 fall back to read.fallbackInteger. For
        // example, a stored -1 is replaced before it reaches setCurrentIndex.
        const auto listPosition = [&](Key key, int count) {
            const qint32 position = read.integer(key);
            const qint32 valid = position >= 0 && position < count ? position : read.fallbackInteger(key);
            texts[ParGen::index(key)] = QString::number(valid);
        };
        listPosition(Key::MODBUS_SLAVE_SERIAL, int(ParGen::SerialList.size()));
        listPosition(Key::MODBUS_SLAVE_BAUDRATE, int(ParGen::BaudList.size()));
        listPosition(Key::MODBUS_SLAVE_PARITY, int(ParGen::ParityList.size()));
        showTexts(texts);
    }
    // Each showing starts with the cursor in the first IP octet.
    E_IP1->setFocus();
    // Cleared after loading, because showTexts set field texts and fired On_Change.
    Is_Change = false;
}

// Puts a full set of texts into the controls. The address keys are read in order from
// PROFINET_IP1, so key i lands in addressChain_[i].
void TFParGen::showTexts(const ParGen::Texts &texts)
{
    const auto text = [&texts](Key key) { return texts[ParGen::index(key)]; };
    for (int i = 0; i < 12; ++i)
        addressChain_[i]->setText(text(ParGen::keyAt(ParGen::index(Key::PROFINET_IP1) + i)));
    CB_EN_GAT->setChecked(ParGen::isOn(text(Key::PROFINET_EN_GAT)));
    // The port always shows the fixed value, whatever the file holds.
    E_PORT->setText(ParGen::FixedPort);
    // The limit is for typing only: a longer name from a hand-made file is shown whole, so that confirming a
    // change elsewhere does not cut it. The field would truncate to its limit, so the limit makes room.
    const QString name = text(Key::PROFINET_NAME_STA);
    E_Profinet_Name_Station->setMaxLength(std::max(NameMaxLength, int(name.size())));
    E_Profinet_Name_Station->setText(name);
    E_NB_IN_PROFINET->setText(text(Key::MODBUS_SLAVE_NB_IN));
    E_NB_OUT_PROFINET->setText(text(Key::MODBUS_SLAVE_NB_OUT));
    // toInt gives 0 for text that is not a number. FormShow has already replaced stored positions
    // that were out of range.
    CB_Serial_Modbus_Slave->setCurrentIndex(text(Key::MODBUS_SLAVE_SERIAL).toInt());
    CB_Baud_Modbus_Slave->setCurrentIndex(text(Key::MODBUS_SLAVE_BAUDRATE).toInt());
    CB_Par_Modbus_Slave->setCurrentIndex(text(Key::MODBUS_SLAVE_PARITY).toInt());
    E_ID_Modbus_Slave->setText(text(Key::MODBUS_SLAVE_IDDEVICE));
    CB_Read_IR->setChecked(ParGen::isOn(text(Key::MODBUS_SLAVE_READ_INPUT_REG)));
}

// Builds a Texts from the controls, the reverse of showTexts. Flags become "1" or "0", and list
// choices become their index as decimal text.
ParGen::Texts TFParGen::controlTexts() const
{
    ParGen::Texts texts;
    const auto set = [&texts](Key key, const QString &text) { texts[ParGen::index(key)] = text; };
    const auto flag = [](const QCheckBox *box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    for (int i = 0; i < 12; ++i)
        set(ParGen::keyAt(ParGen::index(Key::PROFINET_IP1) + i), addressChain_[i]->text());
    set(Key::PROFINET_EN_GAT, flag(CB_EN_GAT));
    set(Key::PROFINET_PORT, E_PORT->text());
    set(Key::PROFINET_NAME_STA, E_Profinet_Name_Station->text());
    set(Key::MODBUS_SLAVE_NB_IN, E_NB_IN_PROFINET->text());
    set(Key::MODBUS_SLAVE_NB_OUT, E_NB_OUT_PROFINET->text());
    set(Key::MODBUS_SLAVE_SERIAL, QString::number(CB_Serial_Modbus_Slave->currentIndex()));
    set(Key::MODBUS_SLAVE_BAUDRATE, QString::number(CB_Baud_Modbus_Slave->currentIndex()));
    set(Key::MODBUS_SLAVE_PARITY, QString::number(CB_Par_Modbus_Slave->currentIndex()));
    set(Key::MODBUS_SLAVE_IDDEVICE, E_ID_Modbus_Slave->text());
    set(Key::MODBUS_SLAVE_READ_INPUT_REG, flag(CB_Read_IR));
    return texts;
}

// Checks run in list order, and the first failure stops the rest. Text that does not parse becomes
// -1 through value_or, so an empty field fails any check with min 0 or more. Example: "256" in
// E_IP3 fails check index 2 and shows message 154. Gateway octets are checked only while CB_EN_GAT
// is ticked; otherwise they are saved as typed.
bool TFParGen::Controllo_Dati()
{
    QList<RangeCheck> checks;
    for (int i = 0; i < 8; ++i)
        checks.append({addressChain_[i], 0, 255, 152 + i});
    if (CB_EN_GAT->isChecked())
        for (int i = 8; i < 12; ++i)
            checks.append({addressChain_[i], 0, 255, 152 + i});
    checks.append({E_PORT, 34964, 34964, 165});
    checks.append({E_ID_Modbus_Slave, 1, 247, 177});
    checks.append({E_NB_IN_PROFINET, 1, 1439, 166});
    checks.append({E_NB_OUT_PROFINET, 1, 1439, 167});
    for (const RangeCheck &check : checks) {
        const qint32 value = ParGen::toInteger(check.field->text()).value_or(-1);
        if (value < check.min || value > check.max) {
            ctx_.messages.error(this, ctx_.state.texts[check.message]);
            return false;
        }
    }
    return true;
}

// The order is: validate fields, re-read the file, save, close. A failure at any step leaves the
// dialog open with an error shown.
void TFParGen::Btn_OK_Click()
{
    if (!Controllo_Dati())
        return;
    const QString &path = ctx_.state.ParGenFile;
    // A damaged file is the user's to repair; saving over it would hide what was in it.
    if (const ParGen::ReadResult current = ParGen::readParGen(path, ParGen::Reader::Dialog);
        current.failed()) {
        ctx_.messages.error(this, current.error);
        return;
    }
    QString error;
    // Saves the controls' texts, not the texts read just above.
    if (!ParGen::saveParGen(path, controlTexts(), &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    accept();
}

// Without changes the dialog closes at once. With changes it closes only if the user confirms
// question 187.
void TFParGen::Btn_Cancel_Click()
{
    if (Is_Change &&
        !ctx_.messages.question(this, ctx_.state.texts[187], Messages::QuestionIcon::Confirmation))
        return;
    reject();
}

void TFParGen::On_Change()
{
    Is_Change = true;
}

// A "." typed in an address field is swallowed (the filter returns true), so it never enters the
// text. Focus moves to the next chain entry if that entry is enabled and visible; the chain runs
// across rows, so E_IP4 leads to E_SM1. In E_GAT4, the last entry, the key is just swallowed.
bool TFParGen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
        const auto at = std::find(addressChain_.begin(), addressChain_.end(), watched);
        if (at != addressChain_.end()) {
            if (const auto next = at + 1;
                next != addressChain_.end() && (*next)->isEnabled() && (*next)->isVisible())
                (*next)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape without modifiers goes through Btn_Cancel_Click instead of QDialog's default, which would
// reject at once.
void TFParGen::keyPressEvent(QKeyEvent *event)
{
    // Escape is the keyboard's Cancel, so it asks before throwing changes away; the title bar's close does
    // not.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_Cancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
