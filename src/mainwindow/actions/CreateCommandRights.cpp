/*
 * Finds the document category of a create command by a linear, case-sensitive search of a constant
 * table.
 */
#include "mainwindow/actions/CreateCommandRights.h"

#include <utility>

namespace {

// CreateByAction checks no right for a command without a row here, so a new restricted command
// needs one. Several commands may share a category, as acCreateNewVotingDoc and
// acCreateNewTranzitFile do.
const std::pair<const char*, const char*> kRights[] = {
    {"acCreateNewAsAdvice", "kvbCorpActions"},
    {"acCreateRepoDeal", "edoMarvetREPOEstimated"},
    {"acCreateCrediForm", "edoMarvetREPOEstimated"},
    {"acCreateDealsInfo", "edoMarvetREPOEstimated"},
    {"acCreateCrediMark", "edoMarking"},
    {"acCreateNewReestrOrder", "edoMarvetRegDocFlow"},
    {"acCreateRegMessage", "edoMarvetRegDocFlow"},
    {"acCreateNewVotingDoc", "edoUntypedDocs"},
    {"acCreateNewTranzitFile", "edoUntypedDocs"},
    {"acCreateNewExtractForFK", "edoExtractsForFK"},
    {"acCreateAnketaFATCA", "kvbFATCA"},
    {"caCreateTaxDisclosureOrder", "kvbCorpTaxOrders"},
    {"caCreateIdentVerifRequest", "kvbCorpTaxOrders"},
};

} // namespace

QString CreateCommandCategoryRight(const QString& actionName)
{
    for (const auto& [action, category] : kRights) {
        if (actionName == QLatin1String(action))
            return QString::fromLatin1(category);
    }
    // The caller tests isEmpty() to skip the rights check.
    return QString();
}
