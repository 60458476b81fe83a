#pragma once

#include "admin/positionstore.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace tolvane {

// The positions window: the list of positions, and for one position its rights over the
// automatic slip, the manual slip and the user window, each shown as the program grants it. An
// update writes only the rights changed here (PositionStore::updatePosition); the entries the
// program does not consult are never written again. A position deleted elsewhere since it was
// shown is neither written back nor deleted in its place.
class frmPosition : public QWidget {
    Q_OBJECT
public:
    explicit frmPosition(QWidget* parent = nullptr);
    ~frmPosition() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Browse, Add, Update };

    void Form_Load();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void lv1_DblClick();
    void txtPositionName_LostFocus();
    // Writes the rights changed since the position was shown; false when it no longer exists
    // (said, and the list shown again).
    bool SavePositionRights();
    // The shown position was deleted elsewhere: says so and shows the list again.
    void PositionGone(const QString& said);
    void LoadPositionRights(const PositionRecord& rec);
    void ListPositions();
    void ClearPositionForm();

    void NewPosition();
    // Says why a new position may not have the name.
    static void NameRefused(PositionStore::Outcome refused, const QString& name);
    // Saves a new position; false when it was refused or failed (the form stays as it is).
    bool SaveNewPosition();
    void UpdatePosition();
    void setState(State s);
    PositionRecord RecordFromControls() const;
    void buildLayout();

    QLabel* lblHeader;
    QStackedWidget* pages_;
    QGroupBox* fraRights;
    QGroupBox* fraSearch;
    QLineEdit* txtPositionName;
    QTreeWidget* lv1;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    // The shown entries' boxes: [entry][flag], entries "Sales", "Purchase", "User".
    std::array<std::array<QCheckBox*, kRightsFlags>, 3> boxes_{};

    State state_ = State::Browse;
    // The position on show as it was loaded: its number, name and rights.
    PositionRecord shown_;
    bool nameCheckQueued_ = false;
};

}  // namespace tolvane
