#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"
#include "mainwindow/actions/ActionAvailability.h"

#include <QString>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <vector>

class TActionList;

// The 37 document commands the availability table governs; the command whose
// Tag is N stands at position N - 1.
enum TZELTActions : std::uint8_t {
    uaOpenDoc, uaPrintDoc, uaEditDone, uaSyntaxCheck, uaCheckDone, uaSignDoc, uaCopyToNewDoc, uaRollback,
    uaSaveToFile, uaConfirmExec, uaConfirmNotExec, uaDeleteDoc, uaUndoDeletetion, uaMoveToArchive, uaUndoArchive,
    uaProcessingDone, uaReportToOrder, uaCancelOrder, uaMarkAsPrinted, uaMarkAsNotPrinted, uaPreviewDoc,
    uaAgreeAgrement, uaEditAgrement, uaAgreementSettletd, uaCreateAgrOrder, uaAcceptDepo, uaCancelDepo,
    uaMarkDocRead, uaMarkDocUnRead, uaAgreedTrzt, uaSendAdviceRegister, uaRecheckDocumentList,
    uaProcessPostmanOrderPackage, uaIsoTranzitToIsoTranzitAdmi, uaEraseDoc, uaAddAttachment, uaExportToXML
};
constexpr std::size_t ZELTActionCount = uaExportToXML + 1;

// Whether one document or several are judged.
enum TAmmountDoc : std::uint8_t { adOne, adMany };

// What the table judges of one selected document.
struct TDocStateExt
{
    TDocTypeExt kind = dteUnknown;
    TDocStatus status = TDocStatus::dsUnknown;
    TDocKeepStatus keep = dksUnknown;
    bool operator==(const TDocStateExt&) const = default;
};

// One rule: the value written into every cell of the cross product of its
// sets; an empty set stands for every value of its type.
struct TAvailabilityRule
{
    bool value;
    std::vector<TDocTypeExt> kinds;
    std::vector<TDocStatus> statuses;
    std::vector<TDocKeepStatus> keeps;
    std::vector<TAmmountDoc> amounts;
    std::vector<TZELTActions> actions;
};

// The rules in the order they are applied; later ones overwrite earlier ones.
const std::vector<TAvailabilityRule>& AvailabilityRules();

// Reads the states of the documents in one statement; ids that no longer
// exist give none.
using TDocStatesReader = std::function<std::vector<TDocStateExt>(const TIntArray& docIds)>;
// The reader over the calling thread's pooled query.
std::vector<TDocStateExt> ReadDocStates(const TIntArray& docIds);
// The state of a stored row: the kind refined by the order type (only for the
// ISO and identification orders), the report's output form, or the transit
// and repository types.
TDocStateExt DocStateOfRow(const QString& docType, const QString& docStatus, const QString& keepStatus,
                           const QString& orderTypeId, const QString& outForm);

// Which document commands the selection allows, as the ordered rules decide.
class TAvailabilityActionsManager final : public IActionAvailability
{
public:
    explicit TAvailabilityActionsManager(TDocStatesReader reader = ReadDocStates);

    // Applies the rule list to the table (every cell starts disabled).
    void Initialize();
    void SetActionList(const TActionList* value) { FActionList = value; }
    // Enables exactly the governed commands every selected state allows.
    void RefreshActions(const TIntArray& docIds) override;

    // The decision for states already read: the commands allowed for all of
    // them, judged as one document or several by their number. No state allows nothing.
    std::bitset<ZELTActionCount> Allowed(const std::vector<TDocStateExt>& states) const;
    bool Cell(const TDocStateExt& state, TAmmountDoc amount, TZELTActions action) const;

private:
    void AddRule(const TAvailabilityRule& rule);
    static std::size_t Index(TDocTypeExt kind, TDocStatus status, TDocKeepStatus keep, TAmmountDoc amount);

    TDocStatesReader FReader;
    const TActionList* FActionList = nullptr;
    // Per (kind, status, keep, amount): the allowed commands.
    std::vector<std::bitset<ZELTActionCount>> FColumnsOfConditions;
};
