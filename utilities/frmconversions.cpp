#include "utilities/frmconversions.h"

#include "core/forms.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tolvane;

frmConversions::frmConversions(UnitConverter& values, QWidget* parent)
    : QWidget(parent), values_(values) {
    setObjectName(QStringLiteral("frmConversions"));
    setWindowTitle(QStringLiteral("Conversions"));
    setWindowIcon(ThemeIcon(QStringLiteral("measure")));
    buildLayout();
}

void frmConversions::buildLayout() {
    Label18 = named(makeHeader(this, QStringLiteral("Unit Conversions"), 1.3), "Label18");

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    for (const QuantityInfo& q : Quantities()) {
        auto* page = new QWidget(SSTab1);
        auto* form = new QFormLayout(page);
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (Unit unit : UnitsOf(q.quantity)) {
            const UnitInfo& u = unitInfo(unit);
            auto* b = named(new QLineEdit(page), u.box);
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
            b->installEventFilter(this);
            watchPointer(b, QStringLiteral("Type in a number in the ") + u.word +
                                QStringLiteral(" box and press enter."));
            auto* label = new QLabel(u.caption, page);
            label->setBuddy(b);
            form->addRow(label, b);
            boxes_[size_t(unit)] = b;
        }
        SSTab1->addTab(page, q.tabCaption);
        watchPointer(page, QString());
    }
    // All six tabs in view, without scroll arrows.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setCurrentIndex(int(Quantity::Mass));
    watchPointer(SSTab1, QString());
    watchPointer(SSTab1->tabBar(), QString());

    Command2 =
        makeButton(this, "Command2", QStringLiteral("Copy &Results To Clipboard"), "edit-copy");
    Command1 = makeButton(this, "Command1", QStringLiteral("&Close"), "window-close");
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Command1 is the cancel button: Esc anywhere in the window clicks it.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, Command1, &QPushButton::click);
    watchPointer(Command2,
                 QStringLiteral("Copies the results to the clipboard, for use in word processors"));
    watchPointer(Command1, QStringLiteral("Quits conversions"));
    watchPointer(Label18, QStringLiteral("Conversion Program"));

    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    watchPointer(StatusBar,
                 QStringLiteral("This Status Bar Tells You What Everything in Conversions Does"));
    watchPointer(this, QString());
    // Until the pointer moves, the status bar says what it is for.
    StatusBar->showMessage(statusTexts_.value(StatusBar));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);

    // Wide enough for the longest help text.
    int widest = 0;
    for (const QString& text : std::as_const(statusTexts_))
        widest = std::max(widest, StatusBar->fontMetrics().horizontalAdvance(text));
    StatusBar->setMinimumWidth(widest + 24);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(9, 9, 9, 0);
    root->addWidget(Label18);
    root->addWidget(SSTab1, 1);
    root->addLayout(buttons);
    root->addWidget(StatusBar);
}

void frmConversions::watchPointer(QWidget* w, const QString& statusText) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
    statusTexts_.insert(w, statusText);
}

bool frmConversions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            for (const UnitInfo& u : Units())
                if (box(u.unit) == watched) ConvertFrom(u.unit);
        return false;  // the box gets the key as well
    }
    if (event->type() == QEvent::MouseMove && statusTexts_.contains(watched)) {
        setStatus(statusTexts_.value(watched));
        // Taken here, or the move would go on to the window beneath and blank the text; a move
        // with a button held still reaches the control, whose drag it is.
        return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    }
    return QWidget::eventFilter(watched, event);
}

void frmConversions::setStatus(const QString& text) {
    if (text.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(text);
}

void frmConversions::ConvertFrom(Unit unit) {
    if (values_.convert(unit, box(unit)->text())) {
        ShowAllUnits();
        return;
    }
    // A failed conversion shows the tab reset; the values stay as far as they were computed.
    for (Unit u : UnitsOf(unitInfo(unit).quantity)) box(u)->setText(unitInfo(u).resetText);
}

void frmConversions::ShowAllUnits() {
    for (int i = 0; i < kUnitCount; ++i) box(Unit(i))->setText(values_.text(Unit(i)));
}

void frmConversions::Command1_Click() {
    setStatus(QStringLiteral("Exiting..."));
    CloseForm(this);
}

void frmConversions::Command2_Click() {
    setStatus(QStringLiteral("Copying to clipboard..."));
    const QString text = values_.copyText(Quantity(SSTab1->currentIndex()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // The clipboard reports no failure of its own; a clipboard that did not take the text
    // gives back something else.
    if (clipboard->text() != text) {
        MsgBox(QStringLiteral("The clipboard could not be written to"));
        setStatus(QStringLiteral("Data not copied to clipboard..."));
        return;
    }
    setStatus(QString());
}
