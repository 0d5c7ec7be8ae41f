#pragma once

#include "editing/forms/BaseDialog.h"

#include <memory>

class TAdmActionsStorage;
class TframePropertyDB;

// "Оптимизация базы данных": the database page alone; OK saves it.
class TfrmPropertyDBDialog : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmPropertyDBDialog(QWidget* parent = nullptr);
    ~TfrmPropertyDBDialog() override;

    // Shows the dialog modally.
    static void Execute(QWidget* parent = nullptr);

    TframePropertyDB* Frame() const { return FFrame; }

protected:
    void InitializeForm() override;
    void UpdateEdit() override;

private:
    TframePropertyDB* FFrame = nullptr;
    // The settings as they were when the dialog opened, for the journal.
    std::unique_ptr<TAdmActionsStorage> FAdmActionsStorage;
};
