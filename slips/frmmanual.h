#pragma once

#include "slips/slipform.h"

// The manual weigh-slip window: the operator types the weights and may type the times.
class frmManual : public SlipForm {
    Q_OBJECT
public:
    explicit frmManual(QWidget* parent = nullptr);

    QString FromTimeText() const override;
    void SetFromTimeText(const QString& text) override;
    QString ToTimeText() const override;
    void SetToTimeText(const QString& text) override;

protected:
    QString StoredTimeText(const QVariant& stored) const override;
    QString ShownToTimeText(const QVariant& stored, bool pending) const override;

    QLineEdit* txtFromTime;
    QLineEdit* txtToTime;
};
