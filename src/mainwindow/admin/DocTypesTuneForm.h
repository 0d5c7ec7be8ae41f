#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class TPermissionsModel;

// The document kinds of a tunable category, checked where the subject holds
// them; "OK" hands the check marks to the rights model. Read-only for a
// pre-installed group.
class TDocTypesTuneForm : public QDialog
{
    Q_OBJECT

public:
    TDocTypesTuneForm(TPermissionsModel& model, int categoryId, bool readOnly, QWidget* parent = nullptr);
    ~TDocTypesTuneForm() override;

    QTableWidget* grdKinds = nullptr;
    QPushButton* btnOK = nullptr;

    void accept() override;

private:
    TPermissionsModel& m_model;
    int m_categoryId;
};
