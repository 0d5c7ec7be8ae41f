/*
 * Runs the tax order page on top of the described page it derives from. ReadReports fills
 * FAccounts from the stored notices, and the account and section lookups, the balance and the
 * section check all draw on it, so it has to run before them. The owners' rows live apart from the
 * body in FDetails; saving, cancelling and closing each deal with the body first and the rows
 * second. CheckTaxOrder then compares the body, the rows, the controls and FAccounts with one
 * another.
 */
#include "pages/corporate-actions/tax/GF652Page.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/forms/PageRowList.h"
#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"
#include "xml/XMLDocHelper.h"

#include <type_traits>

namespace {

const QString kDetailsSql =
    QStringLiteral("select * from tax_order_details where doc_id = :doc_id order by tax_order_detail_id");
const QString kSection = QStringLiteral("section");
const QString kSectionCaption = QStringLiteral("Раздел/субсчет депо:");

bool Editing_GF652Page(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

std::vector<QVariant> Values(const QList<QVariant>& list)
{
    return std::vector<QVariant>(list.begin(), list.end());
}

} // namespace

TfrmOrderGF652View1::TfrmOrderGF652View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The control's type is deduced from the member pointer passed in, so each name is looked up
    // as the type its member declares.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(DeponentEdit, "DeponentEdit");
    find(AccountEdit, "AccountEdit");
    find(SectionEdit, "SectionEdit");
    find(IsinCodeEdit, "IsinCodeEdit");
    find(SecurityCodeEdit, "SecurityCodeEdit");
    find(TaxDisclosureFrame, "TaxDisclosureFrame");
    // The list takes the frame by reference, so TaxDisclosureFrame must have been found before
    // this line.
    FDetails = std::make_unique<TPageRowList>(*TaxDisclosureFrame, QStringLiteral("TaxDisclosureQuery"),
                                              QStringLiteral("tax_order_detail_id"), kDetailsSql);
}

TfrmOrderGF652View1::~TfrmOrderGF652View1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program. FDetails is still alive here,
    // because members are destroyed only after this body has finished.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrderGF652View1::Details() const
{
    return FDetails->Rows();
}

// Gives the trimmed text of a body column, or an empty string when the body is closed or has no
// row, so callers need not test for either.
QString TfrmOrderGF652View1::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && !body.IsEmpty() ? body.FieldByName(column).AsString().trimmed() : QString();
}

void TfrmOrderGF652View1::ReadReports()
{
    // Cleared first, so that accounts from a previously entered reference do not mix with those of
    // the current one.
    FAccounts.Clear();
    for (int report : TaxNoticeReports(BodyText(QStringLiteral("internal_reference")),
                                       BodyText(QStringLiteral("notification_doc_num")))) {
        TXMLDocHelper xml;
        LoadStoredXml(xml, StoredReportXml(report, QStringLiteral("REPORT")));
        FAccounts.AddNotice(xml);
    }
    SetAccountLookup();
    if (!FAccounts.FirstSection().isEmpty()) {
        // The flag is set before DeclareSectionCheck, which reads it, and the edits are marked
        // once the checks are settled. When the notices name no section, the flag and the declared
        // check stay as they were.
        FSectionRequired = TaxSectionRequired(FAccounts.FirstSection());
        DeclareSectionCheck();
        MarkEdits();
    }
}

void TfrmOrderGF652View1::DeclareSectionCheck()
{
    // The old check is removed before one is added, so repeated calls leave at most one, and none
    // when the section is not required.
    DeleteChecksOfFields({kSection});
    if (FSectionRequired)
        AddRequiredCheck(kSection, kSectionCaption);
}

void TfrmOrderGF652View1::SetAccountLookup()
{
    // AccountLookup returns the statement and fills its bound values in the same call, so the two
    // must be passed on together.
    QList<QVariant> values;
    const QString sql = FAccounts.AccountLookup(GetTextFromComponent(DeponentEdit).trimmed(), values);
    AccountEdit->SetBoundLookup(sql, Values(values));
}

void TfrmOrderGF652View1::SetSectionLookup()
{
    const QString account = GetTextFromComponent(AccountEdit).trimmed();
    QList<QVariant> values;
    const QString sql = FAccounts.SectionLookup(account, values);
    SectionEdit->SetBoundLookup(sql, Values(values));
    SectionEdit->CaptionDialog = QStringLiteral("Разделы на счете %1").arg(account);
}

void TfrmOrderGF652View1::FillBalance()
{
    TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || !Editing_GF652Page(body))
        return;
    // An empty optional leaves the unit untouched, and an equal text is not written again, so the
    // field is set only when the balance really differs.
    const std::optional<QString> balance = FAccounts.Balance(GetTextFromComponent(AccountEdit).trimmed(),
                                                             GetTextFromComponent(SectionEdit).trimmed());
    TField& unit = body.FieldByName(QStringLiteral("security_unit"));
    if (balance && unit.AsString() != *balance)
        unit.SetAsString(*balance);
}

void TfrmOrderGF652View1::IsinChosen()
{
    TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || !Editing_GF652Page(body))
        return;
    const std::unique_ptr<TKVBQuery> found =
        OpenParamQuery(QStringLiteral("select security_c from securities where isin_code = :P0"),
                       {GetTextFromComponent(IsinCodeEdit).trimmed()}, {ftString});
    // With no match, or with several, the security code already in the body stays as it is.
    if (found->RecordCount() == 1)
        body.FieldByName(QStringLiteral("security_code")).SetAsString(found->FBNS(QStringLiteral("security_c")));
}

void TfrmOrderGF652View1::CheckTaxOrder()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list reports under no page; its errors are this page's.
    checker.RememberErrorIndex();
    TaxDisclosureFrame->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();

    QStringList units;
    TKVBBatchQuery& rows = Details();
    if (rows.Active()) {
        // The loop leaves the cursor past the last row, so the record number is kept beforehand
        // and put back if it still lies between 1 and RecordCount().
        const int current = rows.RecNo();
        for (rows.First(); !rows.Eof(); rows.Next())
            units << rows.FieldByName(QStringLiteral("unit")).AsString();
        if (current > 0 && current <= rows.RecordCount())
            rows.SetRecNo(current);
    }
    if (!TaxBalanceMatches(BodyText(QStringLiteral("undisclosured_security_unit")), units,
                           BodyText(QStringLiteral("security_unit"))))
        AddErrorForControls(TaxBalanceMessage(),
                            {Control(QStringLiteral("UndisclosuredSecurityUnitEdit")), TaxDisclosureFrame});

    const QString security = GetTextFromComponent(SecurityCodeEdit).trimmed();
    // A withdrawn security is added as a warning, unlike the balance and section findings, which
    // go through the page's own error methods.
    if (TaxSecurityWithdrawn(security))
        checker.AddErrorInList(etWarning, TaxWithdrawnSecurityMessage(security), PageIndex, SecurityCodeEdit);

    // Filling in a section is not enough when one is required: the trimmed text must equal the
    // first section the notices name. Without such a section there is nothing to compare with, and
    // the test is skipped.
    const QString firstSection = FAccounts.FirstSection();
    if (FSectionRequired && !firstSection.isEmpty() && GetTextFromComponent(SectionEdit).trimmed() != firstSection)
        AddError(TaxSectionMessage(), SectionEdit);
}

void TfrmOrderGF652View1::OpenFrames(int ADocID)
{
    FDetails->Open(ADocID, OrderReadOnly());
}

void TfrmOrderGF652View1::UpdateEdit()
{
    // The body first, then the rows.
    TfrmDescribedPage::UpdateEdit();
    FDetails->Save();
}

void TfrmOrderGF652View1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FDetails->Cancel();
}

void TfrmOrderGF652View1::CloseData()
{
    TfrmDescribedPage::CloseData();
    // FDetails stays null until the constructor's last statement, so the pointer is tested before
    // use.
    if (FDetails)
        FDetails->Close();
}

bool TfrmOrderGF652View1::IsModified()
{
    // The rows are held outside the body, so a change made only in them would go unnoticed without
    // the second test.
    return TfrmDescribedPage::IsModified() || FDetails->Modified();
}
