/*
 * Implements the narrow-panel helpers. Margins and combo sizing are set on existing objects, and a
 * page is given a margin-less plain child to build on. WrappingRadioButton measures and paints its
 * own word-wrapped text so that layouts can ask its height for a given width. TailLabel paints its
 * text elided at the front.
 */
#include "ui/PanelWidgets.h"

#include <algorithm>

#include <QComboBox>
#include <QLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
// Shared by measuring and painting, so the height reserved for the text is the height it is drawn
// at.
constexpr int kTextFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}  // namespace

void narrowSideMargins(QLayout* layout) {
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(4, margins.top(), 4, margins.bottom());
}

void fitComboToPanel(QComboBox* combo) {
    // Its list still opens as wide as its longest entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
}

QWidget* plainBody(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    layout->addWidget(body);
    return body;
}

WrappingRadioButton::WrappingRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingRadioButton::textIndent() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // Any rectangle wide enough will do, since only the left edge of the contents area is used.
    option.rect = QRect(0, 0, 1000, 100);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this).left();
}

int WrappingRadioButton::textHeight(int textWidth) const {
    // A width of at least 1 and a 100000-pixel height keep the measured text from being clipped.
    return fontMetrics()
        .boundingRect(QRect(0, 0, std::max(textWidth, 1), 100000), kTextFlags, text())
        .height();
}

int WrappingRadioButton::heightForWidth(int width) const {
    // What one line adds around the text (the indicator may be taller).
    const int oneLine = QRadioButton::sizeHint().height();
    // At the one-line size hint the text takes one line, so extra is the padding around it. For
    // example, a 20-pixel hint around 16-pixel text gives 4, and wrapped text 48 pixels high then
    // asks for 52.
    const int extra = oneLine - textHeight(QRadioButton::sizeHint().width());
    return std::max(oneLine, textHeight(width - textIndent()) + extra);
}

QSize WrappingRadioButton::minimumSizeHint() const {
    int widest = 0;
    for (const QString& word : text().split(' ', Qt::SkipEmptyParts)) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    }
    const int width = textIndent() + widest + 1;
    return {width, heightForWidth(width)};
}

void WrappingRadioButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    // The style draws the indicator with no text; the text is then drawn wrapped within the
    // contents rectangle.
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    const QRect textRect = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    painter.drawItemText(textRect, kTextFlags, option.palette, isEnabled(), label,
                         foregroundRole());
}

bool WrappingRadioButton::hitButton(const QPoint& pos) const {
    // Clicks on wrapped lines outside the style's own hit area still toggle the button.
    return rect().contains(pos);
}

TailLabel::TailLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setToolTip(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TailLabel::minimumSizeHint() const {
    // Zero width lets the layout shrink the label freely; paintEvent elides whatever does not fit.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TailLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideLeft, area.width()));
}
