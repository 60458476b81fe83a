#pragma once

#include "slips/slipform.h"

class QTimer;

namespace tolvane {
class RuntimeError;
class ScalePort;
}  // namespace tolvane

// The automatic weigh-slip window: weights come from the weighing indicator.
class frmMilkPurchase : public SlipForm {
    Q_OBJECT
public:
    explicit frmMilkPurchase(QWidget* parent = nullptr);

    QString FromTimeText() const override;
    void SetFromTimeText(const QString& text) override;
    QString ToTimeText() const override;
    void SetToTimeText(const QString& text) override;

protected:
    void WeighingStarted() override;
    void LoadPortStep() override;
    void SavePortStep() override;
    void ClosePortStep() override;
    QString StoredTimeText(const QVariant& stored) const override;

    QLabel* lblFromTime;
    QLabel* lblToTime;
    // Polls the indicator every 100 ms once a slip has been begun, until the window closes.
    QTimer* Timer2;
    // The weighing indicator's port; opened only while a reading is taken.
    tolvane::ScalePort* MSComm2;

private:
    // Applies the baud rate and port number of the settings. When the port cannot use them,
    // the heading names the setting and the indicator is not read.
    void SetupScalePort();
    // One poll: opens the port and starts waiting for the indicator.
    void Timer2_Timer();
    // The indicator's text has arrived: heading, weight box, port closed.
    void MSComm2_InputArrived(const QString& text);
    // A tick's error box, once per streak of failures of the port across the program; the
    // heading says the indicator is not answering either way.
    void ReportTickError(const tolvane::RuntimeError& e);
    // Frames without a weight arrived; the reading goes on.
    void MSComm2_NoWeight(const QString& text);
    // The reading's wait passed its bound without a weight.
    void MSComm2_WaitExpired();
    // The heading shows the reading on one line, or that the indicator is not answering; then
    // the weight being weighed is no longer known, and its box and the net stay empty until
    // the next reading.
    void ShowReadingInHeading(const QString& text);
    void ShowNotAnswering();
    // Closes the indicator's port when weights come from the scale and it is open.
    void CloseScalePortIfOpen();

    // A tick's reading or error box is in progress; no other tick starts meanwhile.
    bool tickBusy_ = false;
    // The stored port settings cannot be used: no tick reads.
    bool portUnusable_ = false;
    // The reading under way has heard frames, none with a weight.
    bool heardNoWeight_ = false;
};
