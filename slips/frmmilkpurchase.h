#pragma once

#include "slips/slipform.h"

class QSerialPort;
class QTimer;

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
    void BeginSlip() override;
    void LoadPortStep() override;
    void SavePortStep() override;
    void ClosePortStep() override;
    QString StoredTimeText(const QVariant& stored) const override;

    QLabel* lblFromTime;
    QLabel* lblToTime;
    // Polls the indicator every 100 ms once a slip has been begun, until the window closes.
    QTimer* Timer2;
    // The weighing indicator's port; opened only while a reading is taken.
    QSerialPort* MSComm2;

private:
    // Closes the indicator's port when weights come from the scale and it is open.
    void CloseScalePortIfOpen();
};
