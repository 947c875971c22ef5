/*
 * Shows a fixed-size About dialog with a painted logo, the product's name, description, code,
 * version and document code, a link to the maker's host and an OK button. The constructor builds
 * and places every widget. showEvent fills the labels each time the dialog appears, so the
 * description follows ctx_.state at that moment. A click on the logo is caught by eventFilter and
 * a click on the link by linkActivated. Both open Product::homePageUrl() through ctx_.urls, and
 * the link's href itself is never used.
 */
#include "shell/ui/UAbout.h"

#include "common/Product.h"
#include "texts/ui/FormStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Paints on a transparent square: a filled rounded square inset by 2 px with corner radius 18% of
// side, then a white stroke 12% of side wide through four points. For side 80: radius 14.4, pen
// 9.6, a = 22.4, b = 57.6, so the stroke runs (22.4,22.4) → (57.6,22.4) → (22.4,57.6) →
// (57.6,57.6).
QPixmap makerLogo(int side)
{
    QPixmap logo(side, side);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 70, 140));
    p.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), side * 0.18, side * 0.18);
    p.setPen(QPen(Qt::white, side * 0.12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const qreal a = side * 0.28, b = side * 0.72;
    p.drawPolyline(QPolygonF({QPointF(a, a), QPointF(b, a), QPointF(a, b), QPointF(b, b)}));
    return logo;
}

// A label whose whole text is a link that opens the maker's home page.
QLabel *linkLabel(QWidget *parent, const char *name, int left, int top, const QString &html)
{
    QLabel *label = FormStyle::addLabel(parent, name, left, top);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TFAbout::TFAbout(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FAbout"));
    FormStyle::applyFixedForm(this, 406, 148);
    setWindowTitle(QStringLiteral("About..."));

    // Made through linkLabel only for its pointing-hand cursor. The text format goes back to plain
    // and a pixmap replaces the text, so clicks are caught by the event filter installed below.
    I_Logo = linkLabel(this, "I_Logo", 16, 16, QString());
    I_Logo->setTextFormat(Qt::PlainText);
    I_Logo->setPixmap(makerLogo(80));
    I_Logo->resize(80, 80);
    I_Logo->installEventFilter(this);

    L_Software = FormStyle::addLabel(this, "L_Software", 116, 14);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(10);
    L_Software->setFont(bold);
    L_Description = FormStyle::addLabel(this, "L_Description", 116, 34);
    L_Code = FormStyle::addLabel(this, "L_Code", 116, 56);
    L_Version = FormStyle::addLabel(this, "L_Version", 116, 72);
    L_Doc_Code = FormStyle::addLabel(this, "L_Doc_Code", 116, 88);
    L_Code_V = FormStyle::addLabel(this, "L_Code_V", 232, 56);
    L_Version_V = FormStyle::addLabel(this, "L_Version_V", 232, 72);
    L_Doc_Code_V = FormStyle::addLabel(this, "L_Doc_Code_V", 232, 88);
    L_Web = linkLabel(this, "L_Web", 116, 112,
                      QStringLiteral("<a href=\"home\" style=\"color: rgb(20, 70, 140);\">%1</a>")
                          .arg(QString(Product::MakerHost).toHtmlEscaped()));
    // Sized to its rendered text, because the label sits at fixed coordinates.
    L_Web->adjustSize();
    connect(L_Web, &QLabel::linkActivated, this, [this] { ctx_.urls.open(Product::homePageUrl()); });

    Btn_OK =
        FormStyle::addFlatButton(this, "Btn_OK", 300, 108, 90, 30, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_OK->setIconSize(QSize(18, 18));
    Btn_OK->setText(QStringLiteral("OK"));
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only a button release over the logo is consumed; every other event goes on to QDialog's own
    // filter.
    if (watched == I_Logo && event->type() == QEvent::MouseButtonRelease) {
        ctx_.urls.open(Product::homePageUrl());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout::showEvent(QShowEvent *event)
{
    // Each label is resized after its text is set so it grows to fit, since it keeps its fixed
    // position.
    const auto set = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
    };
    set(L_Software, QStringLiteral("Software Fabrion "));
    set(L_Description, ctx_.state.ProductDescription);
    set(L_Code, QStringLiteral("Software Code : "));
    set(L_Code_V, Product::SoftwareCode);
    set(L_Version, QStringLiteral("Version :"));
    set(L_Version_V, Product::SoftwareVersion);
    set(L_Doc_Code, QStringLiteral("Document Code :"));
    set(L_Doc_Code_V, Product::DocumentCode);
    QDialog::showEvent(event);
}
