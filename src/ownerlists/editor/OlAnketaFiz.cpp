/*
 * Builds the natural person's block and checks it. Most controls are tied to columns of the
 * shareholder's row by name, but the kind list is not: RefreshIndividualType copies the row's code
 * into it, and a user's choice goes out through OnIndividualTypeChosen without touching the row
 * here. The embedding frame must therefore set that callback and call the refresh whenever the row
 * or its kind changes. SyntaxCheck adds the errors of the IIN and the birth date to the declared
 * checks.
 */
#include "ownerlists/editor/OlAnketaFiz.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/AnketaRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>

namespace {

// A length of 0 means no limit is set here and the control keeps its own default.
TkvbDBEdit* FizEdit(QWidget* parent, const char* name, const char* field, int length)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(nullptr, QLatin1String(field));
    if (length > 0)
        edit->setMaxLength(length);
    return edit;
}

TDBMemo* FizMemo(QWidget* parent, const char* name, const char* field, int height)
{
    auto* memo = new TDBMemo(parent);
    memo->setObjectName(QLatin1String(name));
    memo->SetDataSource(nullptr, QLatin1String(field));
    memo->setMaximumHeight(height);
    return memo;
}

} // namespace

TfrmOlAnketaFiz::TfrmOlAnketaFiz(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmFiz"));
    auto* rows = new QFormLayout(this);
    mmName = FizMemo(this, "mmName", "name", 44);
    rows->addRow(QStringLiteral("ФИО"), mmName);
    edShDtlCode = FizEdit(this, "edShDtlCode", "sh_dtl_code", 0);
    rows->addRow(QStringLiteral("Код клиента"), edShDtlCode);
    edShareholderCode = FizEdit(this, "edShareholderCode", "shareholder_code", 0);
    rows->addRow(QStringLiteral("Код клиента в списке"), edShareholderCode);
    mmNationality = FizMemo(this, "mmNationality", "nationality", 26);
    rows->addRow(QStringLiteral("Гражданство"), mmNationality);
    edTaxStatusCode = FizEdit(this, "edTaxStatusCode", "tax_status_code", 0);
    rows->addRow(QStringLiteral("Статус \r\nналогоплательщика"), edTaxStatusCode);
    edInn = FizEdit(this, "edInn", "inn", 12);
    rows->addRow(QStringLiteral("ИНН"), edInn);
    edIin = FizEdit(this, "edIin", "iin", 6);
    rows->addRow(QStringLiteral("ИИН"), edIin);
    edSsn = FizEdit(this, "edSsn", "ssn", 11);
    rows->addRow(QStringLiteral("Номер страхового свидетельства ГПС"), edSsn);
    edShortName = FizEdit(this, "edShortName", "short_name", 254);
    rows->addRow(QStringLiteral("Краткое имя"), edShortName);
    edBirthday = new TkvbDBDateEdit(this);
    edBirthday->setObjectName(QStringLiteral("edBirthday"));
    edBirthday->SetDataSource(nullptr, QStringLiteral("birthday"));
    rows->addRow(QStringLiteral("Дата рождения"), edBirthday);
    auto* typeRow = new QHBoxLayout;
    IndividualTypeComboBox = new QComboBox(this);
    IndividualTypeComboBox->setObjectName(QStringLiteral("IndividualTypeComboBox"));
    // The code travels as item data beside the visible name. Both directions rely on it: the
    // callback sends it, and the refresh looks the row's value up by it.
    for (const TIndividualType& type : IndividualTypes())
        IndividualTypeComboBox->addItem(QString::fromUtf8(type.name), QLatin1String(type.code));
    edIndividualType = FizEdit(this, "edIndividualType", "individual_type", 6);
    typeRow->addWidget(IndividualTypeComboBox, 1);
    typeRow->addWidget(edIndividualType);
    rows->addRow(QStringLiteral("Тип физ. лица"), typeRow);
    // The activated signal comes from the user's action and not from setCurrentIndex, and the flag
    // also keeps a refresh from being taken for a choice. Without a callback set, the choice is
    // ignored.
    connect(IndividualTypeComboBox, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && OnIndividualTypeChosen)
            OnIndividualTypeChosen(IndividualTypeComboBox->itemData(index).toString());
    });
}

// No row, no such column and a blank value all give an empty string, so the checks below can run
// on an unbound block.
QString TfrmOlAnketaFiz::RowText(const char* field) const
{
    TDataSet* row = ds()->DataSet();
    const TField* found = row && row->Active() && !row->IsEmpty() ? row->FindField(QLatin1String(field)) : nullptr;
    return found ? found->AsString().trimmed() : QString();
}

void TfrmOlAnketaFiz::RefreshIndividualType()
{
    m_refreshing = true;
    // A code that isn't in the list gives -1 from findData, which leaves the list with nothing
    // selected instead of the previous row's kind.
    IndividualTypeComboBox->setCurrentIndex(IndividualTypeComboBox->findData(RowText("individual_type")));
    m_refreshing = false;
}

bool TfrmOlAnketaFiz::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    TDataSet* row = ds()->DataSet();
    const TField* birthday = row && row->Active() && !row->IsEmpty() ? row->FindField(QStringLiteral("birthday")) : nullptr;
    // An absent or null birthday becomes an invalid QDate, which goes to the rules as it is.
    const QDate born = birthday && !birthday->IsNull() ? birthday->AsDateTime().date() : QDate();
    for (const TAnketaError& error :
         IndividualAnketaErrors(RowText("tax_status_code"), RowText("iin"), born, QDate::currentDate())) {
        // Only an error of the iin field goes to the IIN edit; others are attached to the birth
        // date.
        QWidget* control = error.field == QLatin1String("iin") ? static_cast<QWidget*>(edIin) : edBirthday;
        OrderSyntaxChecker().AddErrorInList(etError, error.text, -1, control);
        result = false;
    }
    return result;
}

// Disables this block's own data source until FinishSytaxCheck, so each call needs its
// counterpart.
void TfrmOlAnketaFiz::PrepareToSytaxCheck()
{
    ds()->SetEnabled(false);
}

void TfrmOlAnketaFiz::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
}
