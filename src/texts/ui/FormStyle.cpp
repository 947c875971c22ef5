/*
 * Gives every window the same look. applyApplicationLook sets the font and window colour once for
 * the whole application; applyForm and applyFixedForm bring one form in line, and the fixed
 * variant also sizes and centres it. The add helpers create labels, the title panel and
 * FlatButtons already parented and placed. FlatButton paints its own frame, picture and caption.
 * glyph draws the button pictures with QPainter on first request and keeps them in an
 * application-lifetime cache keyed by kind and size.
 */
#include "texts/ui/FormStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace FormStyle {

namespace {
const QColor Background(248, 247, 237);
const QColor TitleGrey(128, 128, 128);

QFont formFont()
{
    // applyForm compares against a fresh copy each time, so a change here changes both the
    // application look and the per-form check.
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    return font;
}
} // namespace

void applyApplicationLook()
{
    QApplication::setFont(formFont());
    // Only the Window role is replaced; every other palette colour keeps the platform's value.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Background);
    QApplication::setPalette(palette);
}

void applyForm(QWidget *form)
{
    // Where the application already has the look, each form inherits it: setting it again on every form
    // costs a font and palette resolution per widget at start-up.
    if (form->palette().color(QPalette::Window) != Background) {
        QPalette palette = form->palette();
        palette.setColor(QPalette::Window, Background);
        form->setPalette(palette);
    }
    // A child widget does not paint its Window colour unless auto-fill is on, so without this an
    // embedded form would show its parent's background.
    form->setAutoFillBackground(true);
    if (form->font() != formFont())
        form->setFont(formFont());
}

void applyFixedForm(QWidget *form, int width, int height)
{
    // The fixed size must be set before centring, because centreOnScreen uses the form's current
    // width and height.
    applyForm(form);
    form->setFixedSize(width, height);
    centreOnScreen(form);
}

void centreOnScreen(QWidget *form)
{
    // With no primary screen the form keeps its position. Example: an available area of 1920 x
    // 1040 at the origin has its centre at (959, 519), so a 509 x 373 form moves to (705, 333).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
}

QLabel *addLabel(QWidget *parent, const char *objectName, int left, int top)
{
    // The label is owned by its parent and only gets a position; its size stays the default until
    // the caller sets text and calls adjustSize.
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->move(left, top);
    return label;
}

TitlePanel addTitlePanel(QWidget *form, const QString &softwareCode)
{
    TitlePanel panel;
    panel.L_SW_Code = addLabel(form, "L_SW_Code", 16, 8);
    // Starts from the form's font to keep the family face, enlarged to 32 pixels rather than
    // points so that its height does not follow the screen's DPI.
    QFont code = form->font();
    code.setPixelSize(32);
    panel.L_SW_Code->setFont(code);
    setTextColour(panel.L_SW_Code, TitleGrey);
    panel.L_SW_Code->setText(softwareCode);
    // Only the code label is sized here, since its text is known. L_SW_Desc must be adjusted by
    // the caller after its text is set, as the options dialog does in Set_Lang.
    panel.L_SW_Code->adjustSize();

    panel.L_SW_Desc = addLabel(form, "L_SW_Desc", 16, 42);
    QFont desc = form->font();
    desc.setBold(true);
    panel.L_SW_Desc->setFont(desc);
    setTextColour(panel.L_SW_Desc, TitleGrey);
    return panel;
}

QPushButton *addFlatButton(QWidget *parent, const char *objectName, int left, int top, int width, int height,
                           const QIcon &icon)
{
    // Created as FlatButton but returned as QPushButton, so callers only need the base type.
    auto *button = new FlatButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setGeometry(left, top, width, height);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isNull()) {
        button->setIcon(icon);
        // The picture leaves three pixels above and below and never exceeds 40: a 30-pixel button
        // gets 24 x 24, a 28-pixel one 22 x 22, a 60-pixel one 40 x 40. Callers may override it
        // afterwards with setIconSize.
        const int side = std::min(height - 6, 40);
        button->setIconSize(QSize(side, side));
    }
    return button;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // QLabel draws its text with the WindowText role, so this recolours label text without a style
    // sheet.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

FlatButton::FlatButton(QWidget *parent) : QPushButton(parent)
{
    // Without WA_Hover, entering or leaving the button causes no repaint, and the hot colours in
    // paintEvent would only show after some other repaint.
    setAttribute(Qt::WA_Hover);
    setFlat(true);
}

// Painted by hand rather than by a style sheet: style sheets cost more at start-up than the whole window.
void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    const bool hot = underMouse() && isEnabled();
    // Pressed wins over hovered, which wins over rest; a disabled button is never hot.
    const QColor fill = down ? QColor(210, 225, 245) : hot ? QColor(232, 240, 250) : QColor(252, 251, 245);
    const QColor edge = hot || down ? QColor(120, 150, 190) : QColor(200, 198, 186);
    // Keyboard focus draws a darker blue frame whatever the mouse state.
    p.setPen(QPen(hasFocus() ? QColor(90, 120, 170) : edge, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the one-pixel pen on pixel centres inside the widget, so the edge
    // is neither blurred nor clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    // A button without an icon gets an empty size, so the picture step is skipped and the caption
    // starts at x = 6.
    const QSize icon = this->icon().isNull() ? QSize() : iconSize();
    const QString caption = text();
    const bool iconOnly = caption.isEmpty();
    // Example: a 220-pixel button with a 16-pixel icon and a caption draws the icon at x = 6 and
    // starts the text at 28, leaving the text 188 pixels. Without a caption the icon is centred
    // instead.
    int x = iconOnly ? (width() - icon.width()) / 2 : 6;
    if (!icon.isEmpty()) {
        this->icon().paint(&p, QRect(QPoint(x, (height() - icon.height()) / 2), icon), Qt::AlignCenter,
                           isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += icon.width() + 6;
    }
    if (!iconOnly) {
        // TextShowMnemonic underlines the letter after '&' instead of showing the ampersand.
        p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(160, 160, 160));
        p.drawText(QRect(x, 0, width() - x - 4, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    }
}

namespace {
// Declared ahead because glyph, written before the definition, calls it.
QIcon drawGlyph(Glyph kind, int size);

// Pictures drawn once per kind and size; the cache lives as long as the application.
class GlyphCache : public QObject {
public:
    using QObject::QObject;
    QHash<int, QIcon> icons;
};
} // namespace

QIcon glyph(Glyph kind, int size)
{
    // The cache is parented to the application object and dies with it; the QPointer then reads
    // null, and a later call builds a fresh cache.
    static QPointer<GlyphCache> cache;
    if (!cache)
        cache = new GlyphCache(QCoreApplication::instance());
    // The kind goes into the high bits and the size into the low 16, so keys stay distinct for
    // sizes up to 65535. Glyph::Next (value 10) at 32 pixels gives 655392.
    const int key = int(kind) << 16 | size;
    auto found = cache->icons.constFind(key);
    // insert returns an iterator to the new entry, so each kind and size is drawn at most once.
    if (found == cache->icons.constEnd())
        found = cache->icons.insert(key, drawGlyph(kind, size));
    return *found;
}

namespace {
QIcon drawGlyph(Glyph kind, int size)
{
    // Starts fully transparent, so only the drawn shapes show on the button.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Pen widths are given for a 32-pixel picture and scale with it: width 3 at size 16 becomes
    // 1.5.
    auto pen = [&](const QColor &c, qreal w) {
        p.setPen(QPen(c, w * s / 32, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    const QColor blue(40, 100, 170), green(50, 140, 70), red(190, 50, 40), grey(90, 90, 90),
        amber(210, 150, 30);
    // A sheet of paper with its upper right corner cut off, drawn in the grey outline that New and
    // Document share.
    auto sheet = [&](const QColor &fill) {
        pen(grey, 1.5);
        p.setBrush(fill);
        QPainterPath path;
        path.moveTo(s * 0.22, s * 0.1);
        path.lineTo(s * 0.62, s * 0.1);
        path.lineTo(s * 0.8, s * 0.28);
        path.lineTo(s * 0.8, s * 0.9);
        path.lineTo(s * 0.22, s * 0.9);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (kind) {
    case Glyph::New:
        sheet(Qt::white);
        pen(green, 3);
        p.drawLine(QPointF(s * 0.51, s * 0.38), QPointF(s * 0.51, s * 0.74));
        p.drawLine(QPointF(s * 0.33, s * 0.56), QPointF(s * 0.69, s * 0.56));
        break;
    case Glyph::Open:
        pen(grey, 1.5);
        p.setBrush(amber);
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.6), s * 0.05, s * 0.05);
        p.setBrush(QColor(240, 190, 80));
        p.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.32, s * 0.1));
        break;
    case Glyph::Settings:
        pen(blue, 2.5);
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            const qreal y = s * (0.28 + 0.22 * i);
            p.drawLine(QPointF(s * 0.15, y), QPointF(s * 0.85, y));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(s * (0.35 + 0.2 * ((i + 1) % 3)), y), s * 0.08, s * 0.08);
        }
        break;
    case Glyph::Document:
        sheet(Qt::white);
        pen(blue, 1.8);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(s * 0.32, s * (0.4 + 0.11 * i)), QPointF(s * 0.7, s * (0.4 + 0.11 * i)));
        break;
    case Glyph::Upload:
        pen(grey, 1.5);
        p.setBrush(QColor(220, 225, 230));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.6, s * 0.76, s * 0.28), s * 0.05, s * 0.05);
        pen(green, 3);
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.1));
        p.drawLine(QPointF(s * 0.32, s * 0.28), QPointF(s * 0.5, s * 0.1));
        p.drawLine(QPointF(s * 0.68, s * 0.28), QPointF(s * 0.5, s * 0.1));
        break;
    case Glyph::Info:
    case Glyph::Options:
    case Glyph::Close: {
        // The three disc pictures share the filled circle and differ only in colour and white
        // mark.
        const QColor disc = kind == Glyph::Info ? blue : kind == Glyph::Options ? grey : red;
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        pen(Qt::white, 3);
        if (kind == Glyph::Info) {
            p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.72));
            // With the round-cap pen, a single point renders as a dot.
            p.drawPoint(QPointF(s * 0.5, s * 0.3));
        } else if (kind == Glyph::Options) {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.16, s * 0.16);
            for (int i = 0; i < 8; ++i) {
                // save and restore go back to the unrotated origin each time, so tick i sits at 45
                // * i degrees around the centre instead of adding up.
                p.save();
                p.translate(s * 0.5, s * 0.5);
                p.rotate(45 * i);
                p.drawLine(QPointF(0, s * 0.22), QPointF(0, s * 0.3));
                p.restore();
            }
        } else {
            p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
            p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
        }
        break;
    }
    case Glyph::Ok:
        pen(green, 3.5);
        p.drawLine(QPointF(s * 0.18, s * 0.52), QPointF(s * 0.42, s * 0.76));
        p.drawLine(QPointF(s * 0.42, s * 0.76), QPointF(s * 0.84, s * 0.26));
        break;
    case Glyph::Cancel:
        pen(red, 3.5);
        p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
        break;
    case Glyph::Next:
    case Glyph::Previous: {
        pen(blue, 3.5);
        // Next and Previous are mirror images: the tip sits at 0.72 or 0.28, the open ends at 0.4
        // or 0.6.
        const qreal tip = kind == Glyph::Next ? 0.72 : 0.28;
        const qreal back = kind == Glyph::Next ? 0.4 : 0.6;
        p.drawLine(QPointF(s * back, s * 0.2), QPointF(s * tip, s * 0.5));
        p.drawLine(QPointF(s * tip, s * 0.5), QPointF(s * back, s * 0.8));
        break;
    }
    case Glyph::Devices: {
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        // Three stations on one line.
        pen(Qt::white, 2.2);
        p.drawLine(QPointF(s * 0.24, s * 0.62), QPointF(s * 0.76, s * 0.62));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i) {
            // Stations sit at 0.3, 0.5 and 0.7 of the width, each a stem up from the shared line
            // with a square on top.
            const qreal x = s * (0.3 + 0.2 * i);
            p.drawLine(QPointF(x, s * 0.62), QPointF(x, s * 0.44));
            p.drawRect(QRectF(x - s * 0.06, s * 0.3, s * 0.12, s * 0.12));
        }
        break;
    }
    case Glyph::Ping:
        pen(blue, 2.2);
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i)
            p.drawArc(QRectF(s * (0.5 - 0.14 * i), s * (0.5 - 0.14 * i), s * 0.28 * i, s * 0.28 * i), 30 * 16,
                      120 * 16);
        p.setBrush(blue);
        p.drawEllipse(QPointF(s * 0.5, s * 0.62), s * 0.07, s * 0.07);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

} // namespace FormStyle
