#pragma once

#include "utilities/conversions.h"

#include <QHash>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The unit converter: a number typed into one unit's box and Enter fill every box of its tab
// with the same amount in the other units; the tab in front can be copied as text. The values
// live in a UnitConverter that outlasts the window, so a reopened window copies the last
// conversion while its boxes start empty.
class frmConversions : public QWidget {
    Q_OBJECT
public:
    explicit frmConversions(tolvane::UnitConverter& values = tolvane::UnitConverter::program(),
                            QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void watchPointer(QWidget* w, const QString& statusText);
    // The conversion routine of the unit whose box it is.
    void ConvertFrom(tolvane::Unit unit);
    void ShowAllUnits();
    void Command1_Click();
    void Command2_Click();
    void setStatus(const QString& text);
    QLineEdit* box(tolvane::Unit unit) const { return boxes_[size_t(unit)]; }

    QLabel* Label18;
    QTabWidget* SSTab1;
    QPushButton* Command2;
    QPushButton* Command1;
    QStatusBar* StatusBar;
    std::array<QLineEdit*, tolvane::kUnitCount> boxes_{};

    tolvane::UnitConverter& values_;
    QHash<QObject*, QString> statusTexts_;  // what the status bar says while the pointer is there
};
