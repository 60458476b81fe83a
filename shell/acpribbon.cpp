/*
 * A ribbon widget that collects tabs, groups and buttons as plain records through AddTab, AddCat
 * and AddButton, and builds no widgets until Refresh. Refresh throws away every tab and page and
 * rebuilds them from those records, placing groups under tabs and buttons under groups by matching
 * identifiers. Each button it builds emits ButtonClick with its identifier and caption, and is
 * kept in a lookup by identifier for button and buttonIds. The theme picks one of three colour
 * sets, used by the stylesheet Refresh sets, by paintEvent's gradient and by BackColor and
 * LoadBackground. setTheme rebuilds only when something has already been built.
 */
#include "shell/acpribbon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {
// top and bottom are the ends of the bar's gradient; text colours buttons and tabs, groupText the
// group captions, border the frames, tab edges and bottom line, and hover the background of a
// hovered button.
struct Colors {
    QColor top, bottom, text, groupText, border, hover;
};
// Any value other than Black or Silver gets the Blue set, the same fallback setTheme applies.
Colors colorsOf(int theme) {
    switch (theme) {
    case ACPRibbon::Black:
        return {QColor(83, 83, 83), QColor(42, 42, 42), QColor(240, 240, 240),
                QColor(200, 200, 200), QColor(25, 25, 25), QColor(255, 214, 110)};
    case ACPRibbon::Silver:
        return {QColor(250, 251, 252), QColor(213, 218, 224), QColor(40, 40, 40),
                QColor(80, 86, 96), QColor(165, 172, 181), QColor(255, 226, 140)};
    default:
        return {QColor(227, 239, 253), QColor(190, 214, 244), QColor(21, 66, 139),
                QColor(62, 106, 170), QColor(141, 178, 227), QColor(255, 226, 140)};
    }
}
}  // namespace

ACPRibbon::ACPRibbon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ACPRibbon2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    tabBar_ = new QTabBar(this);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    pages_ = new QStackedWidget(this);
    layout->addWidget(tabBar_);
    layout->addWidget(pages_);
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyTheme();
}

void ACPRibbon::AddTab(const QString& zID, const QString& zCaption) { tabs_.push_back({zID, zCaption}); }

void ACPRibbon::AddCat(const QString& zID, const QString& zTab, const QString& zCaption,
                       bool zDlgButton) {
    cats_.push_back({zID, zTab, zCaption, zDlgButton});
}

void ACPRibbon::AddButton(const QString& zID, const QString& zSubCat, const QString& zCaption,
                          int zPicture, bool zMore, const QString& zToolTip) {
    buttons_.push_back({zID, zSubCat, zCaption, zToolTip, zPicture, zMore});
}

// Every call starts from nothing, so calling it again after more Add calls shows the old and new
// content together, in the order it was added. A group whose tab, or a button whose group, matches
// no added identifier is never shown.
void ACPRibbon::Refresh() {
    while (tabBar_->count()) tabBar_->removeTab(0);
    while (pages_->count()) {
        QWidget* w = pages_->widget(0);
        pages_->removeWidget(w);
        delete w;
    }
    // The lookup is emptied because its buttons lived on the pages just deleted.
    buttonWidgets_.clear();
    const Colors c = colorsOf(theme_);
    for (const Tab& tab : tabs_) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 4, 2, 2);
        row->setSpacing(4);
        for (const Cat& cat : cats_) {
            if (cat.tab != tab.id) continue;
            auto* group = new QFrame(page);
            group->setObjectName(QStringLiteral("ribbonGroup_") + cat.id);
            group->setFrameShape(QFrame::StyledPanel);
            group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            group->setMinimumWidth(90);
            auto* gl = new QVBoxLayout(group);
            gl->setContentsMargins(4, 2, 4, 2);
            gl->setSpacing(0);
            auto* buttonsRow = new QHBoxLayout;
            buttonsRow->setSpacing(2);
            // A stretch on both sides centres the buttons in their group; without it they pack to
            // the left.
            if (buttonCenter_) buttonsRow->addStretch();
            for (const Button& b : buttons_) {
                if (b.cat != cat.id) continue;
                auto* tb = new QToolButton(group);
                tb->setObjectName(QStringLiteral("ribbonButton_") + b.id);
                tb->setText(b.caption);
                tb->setToolTip(b.toolTip);
                // A picture index missing from the image list gives an empty icon, since
                // QMap::value returns a default QIcon.
                tb->setIcon(images_.value(b.picture));
                tb->setIconSize(QSize(32, 32));
                tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                tb->setAutoRaise(true);
                tb->setMinimumWidth(64);
                tb->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
                // The identifier and caption are copied into the lambda, so a click still reports
                // them after buttons_ grows or is reallocated.
                const QString id = b.id, caption = b.caption;
                connect(tb, &QToolButton::clicked, this, [this, id, caption] { emit ButtonClick(id, caption); });
                buttonsRow->addWidget(tb);
                // When one identifier is added twice, both buttons are shown but the lookup keeps
                // only the later one.
                buttonWidgets_.insert(b.id, tb);
            }
            if (buttonCenter_) buttonsRow->addStretch();
            gl->addLayout(buttonsRow);
            auto* captionRow = new QHBoxLayout;
            auto* label = new QLabel(cat.caption, group);
            label->setAlignment(Qt::AlignCenter);
            captionRow->addWidget(label, 1);
            if (cat.dlg) {
                // The corner mark of a group that has more settings behind it.
                auto* mark = new QLabel(QStringLiteral("\u2198"), group);
                mark->setObjectName(QStringLiteral("ribbonGroupMark_") + cat.id);
                captionRow->addWidget(mark);
            }
            gl->addLayout(captionRow);
            row->addWidget(group);
        }
        // The trailing stretch keeps the groups packed against the left edge.
        row->addStretch();
        // Tabs and pages are added in the same order, so tab index n shows page n through the
        // connection made in the constructor.
        tabBar_->addTab(tab.caption);
        pages_->addWidget(page);
    }
    // The colours are baked into this stylesheet, which is why a change of theme needs another
    // Refresh to recolour the children.
    setStyleSheet(QStringLiteral(
                      "QFrame[objectName^=\"ribbonGroup_\"] { border: 1px solid %1; border-radius: 4px;"
                      " background: rgba(255,255,255,40); }"
                      "QLabel { color: %2; }"
                      "QToolButton { color: %3; border: 1px solid transparent; border-radius: 3px;"
                      " padding: 2px 4px; }"
                      "QToolButton:hover { background: %4; border-color: %1; }"
                      "QTabBar::tab { color: %3; padding: 3px 14px; border: 1px solid %1;"
                      " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;"
                      " background: rgba(255,255,255,60); }")
                      .arg(c.border.name(), c.groupText.name(), c.text.name(), c.hover.name()));
    update();
}

void ACPRibbon::setTheme(int theme) {
    // Any value outside 0 to 2 becomes Blue, so theme_ always names one of the three sets.
    theme_ = (theme >= Black && theme <= Silver) ? theme : Blue;
    applyTheme();
    // It rebuilds only after a first Refresh, so choosing a theme before adding content builds
    // nothing early.
    if (!buttonWidgets_.isEmpty() || pages_->count()) Refresh();
}

QString ACPRibbon::themeName(int theme) {
    switch (theme) {
    case Black: return QStringLiteral("BLACK");
    case Silver: return QStringLiteral("SILVER");
    default: return QStringLiteral("BLUE");
    }
}

// Only the bar's own painting is redone here; the children take their colours from the stylesheet
// Refresh sets.
void ACPRibbon::applyTheme() { update(); }

QColor ACPRibbon::BackColor() const { return colorsOf(theme_).bottom; }

QPixmap ACPRibbon::LoadBackground() const {
    // A tile that repeats without seams: the theme colour with a faint diagonal weave.
    const Colors c = colorsOf(theme_);
    QPixmap pm(16, 16);
    pm.fill(c.bottom.darker(108));
    QPainter p(&pm);
    p.setPen(c.bottom.darker(112));
    p.drawLine(0, 15, 15, 0);
    return pm;
}

QToolButton* ACPRibbon::button(const QString& zID) const { return buttonWidgets_.value(zID); }

// The order is the order of adding, limited to buttons built by the last Refresh; an identifier
// added twice is listed twice.
QStringList ACPRibbon::buttonIds() const {
    QStringList ids;
    for (const Button& b : buttons_)
        if (buttonWidgets_.contains(b.id)) ids << b.id;
    return ids;
}

void ACPRibbon::paintEvent(QPaintEvent*) {
    const Colors c = colorsOf(theme_);
    QPainter p(this);
    // The gradient runs from top to bottom over the full height, and a one-pixel border line is
    // drawn along the bottom edge.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.fillRect(rect(), g);
    p.setPen(c.border);
    p.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace tolvane
