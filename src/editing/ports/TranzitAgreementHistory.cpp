#include "editing/ports/TranzitAgreementHistory.h"

#include "core/Exceptions.h"

#include <atomic>

namespace {

class NoTranzitAgreementHistory final : public ITranzitAgreementHistory
{
public:
    void ShowTranzitAgreementHistory(TDataSet&, const QString&, const QString&) override
    {
        // Throwing tells the caller that the window is absent; a quiet return would look as if the
        // request had been carried out.
        throw Exception(QStringLiteral("Окно истории транзитного документа в программе не установлено"));
    }
};

NoTranzitAgreementHistory gNoTranzitAgreementHistory;
std::atomic<ITranzitAgreementHistory*> gInstalled_TranzitAgreementHistory{nullptr};

} // namespace

ITranzitAgreementHistory& TranzitAgreementHistory()
{
    ITranzitAgreementHistory* installed = gInstalled_TranzitAgreementHistory.load();
    return installed ? *installed : gNoTranzitAgreementHistory;
}

ITranzitAgreementHistory* SetTranzitAgreementHistory(ITranzitAgreementHistory* history)
{
    return gInstalled_TranzitAgreementHistory.exchange(history);
}
