#pragma once

#include "editing/forms/BaseDialog.h"

class TframePropertyDB;

// "Оптимизация базы данных": the database page alone; OK saves it.
class TfrmPropertyDBDialog : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmPropertyDBDialog(QWidget* parent = nullptr);

    // Shows the dialog modally.
    static void Execute(QWidget* parent = nullptr);

    TframePropertyDB* Frame() const { return FFrame; }

protected:
    void InitializeForm() override;
    void UpdateEdit() override;

private:
    TframePropertyDB* FFrame = nullptr;
};
