/*
 * Keeps the receiving code and account edits in step in both directions. TargetCodeChanged narrows
 * the accounts by the code, and TargetButtonClicked takes the code from a chosen account. Both
 * test FLock and then hold it through a scoped guard, so a change that one handler causes cannot
 * start the other halfway.
 */
#include "pages/orders-accounts/Order12Page.h"

#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

namespace {

// Sets the lock for its life, clears it however the step ends.
class TLockGuard
{
public:
    explicit TLockGuard(bool& lock) : m_lock(lock) { m_lock = true; }
    ~TLockGuard() { m_lock = false; }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    bool& m_lock;
};

} // namespace

TfrmOrder12Page::TfrmOrder12Page(TPageDescription description, QWidget* parent)
    : TfrmOrder10Page(std::move(description), parent)
{
}

void TfrmOrder12Page::TargetCodeChanged()
{
    if (FLock || OpeningBody())
        return;
    const TLockGuard guard(FLock);
    const QString code = edTarget1_code->Text();
    if (code.isEmpty()) {
        edTarget1->SetSQLText(QStringLiteral("select * from accounts where account_type = 'L' "));
        edTarget1->SetFieldName(QStringLiteral("person_code"));
        return;
    }
    // The typed code goes in as the bound :p0, not as part of the statement's text.
    edTarget1->SetBoundLookup(QStringLiteral("select * from accounts where account_type = 'L' and person_code = :p0"),
                              {code});
    // The box beside the edit shows the account itself.
    edTarget1->SetFieldName(edTarget1->FieldCode());
    edTarget1->SubstFirst();
    edAccount2_part1->CaptionDialog = QStringLiteral("Разделы счета ") + code;
    edAccount2_part1->SubstFirst();
}

void TfrmOrder12Page::TargetButtonClicked()
{
    if (OrderReadOnly() || FLock || !edTarget1_code->Text().isEmpty())
        return;
    const TLockGuard guard(FLock);
    const QString account = edTarget1->Text();
    if (account.isEmpty())
        return;
    TPooledQuery pooled;
    TKVBQuery& owner =
        pooled.Open(QStringLiteral("select person_code from accounts where account_code = :p0"), {account});
    // The guard is still held here: should this write report the code as changed,
    // TargetCodeChanged returns at once instead of replacing the chosen account by the first one.
    // An account without a row leaves CORR_CODE as it was.
    if (!owner.IsEmpty())
        tblOrder().FieldByName(QStringLiteral("CORR_CODE")).SetAsString(owner.FBNS(QStringLiteral("person_code")));
}
