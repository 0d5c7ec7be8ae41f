#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "editing/frames/FfmListBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QStyledItemDelegate;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one phone of the registrar a free-format message describes:
// the number and its type from the dictionary "PHNE" of the document's version.
class TFreeFormatMessageRegistrarPhoneForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TFreeFormatMessageRegistrarPhoneForm(QWidget* parent = nullptr);
    ~TFreeFormatMessageRegistrarPhoneForm() override;

    QLabel* PhoneTypeLabel = nullptr;
    TDBCodeEdit* PhoneTypeCodeEdit = nullptr;
    QLineEdit* PhoneTypetNameEdit = nullptr;
    TkvbDBEdit* PhoneNumEdit = nullptr;

    // The number is required.
    void SetChecks(TDataSet* DataSet) override;
    // The type must be one of its dictionary's, then the declared checks.
    bool SyntaxCheck() override;

protected:
    // The type's lookup follows the open document's version.
    void InitializeForm() override;
};

// The registrar's phones (pg_ffm_phone); the type column shows the type's name.
class TFrameFreeFormatMessageRegistrarPhoneList : public TFreeFormatMessageList
{
    Q_OBJECT

public:
    // Reads the phone types once.
    explicit TFrameFreeFormatMessageRegistrarPhoneList(QWidget* parent = nullptr);
    ~TFrameFreeFormatMessageRegistrarPhoneList() override;

    // The phone types, "code=name" lines, sorted.
    const QStringList& PhoneTypes() const { return FPhoneTypes; }
    // The name of a type; empty for a code not listed.
    QString PhoneTypeName(const QString& code) const;

    // The base binding, then the type column's names.
    void SetDataSet(TDataSet* DataSet) override;

private:
    // Puts the name delegate on the type's column.
    void ApplyTypeColumn();

    QStringList FPhoneTypes;
    QStyledItemDelegate* m_typeNames = nullptr;
};
