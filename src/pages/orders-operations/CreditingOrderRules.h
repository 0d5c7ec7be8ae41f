#pragma once

#include <QDate>
#include <QString>

// The rules of the securities crediting orders (35, 35/1, 35/2 and 37) over
// plain values and, where the reference data decides, over bound lookups: the
// place of settlement and what it asks of the sender, the base documents, the
// security's settlement kind, the values of the fund-unit acquisition, the
// settlement bridge and the services of higher-tier depositories. The
// debiting orders weigh the place of settlement by the same predicates.

// --- the place of settlement ---

// The participant code of the FMQ bank's depository.
inline const QString kFMQDepositoryCode = QStringLiteral("QX0006100000");
// The counterparty place of the settlement bridge.
inline const QString kBridgePlaceCode = QStringLiteral("MC0079900000");

// True when a BIC is given, or a code other than the depository's own places
// ("QX0006100000", "RDK", "DRAGA_FMQB"); false means settlement through a
// registrar holder, where the sender has no account with the place.
bool SettlementNeedsSenderAccount(const QString& registrarCode, const QString& registrarBic);
bool IsFMQDepositoryCode(const QString& code);
// "RDKFMQB" or "DRAGA_FMQB".
bool IsFMQSpecialPlace(const QString& code);
// The place is the FMQ bank's depository or one of its places, or else the
// security's registrar (looked up) is that depository.
bool IsFMQSettlement(const QString& registrarCode, const QString& securityCode);

// A sender's BIC/BEI given for a settlement through a registrar holder.
bool SenderBicForbidden(const QString& registrarCode, const QString& registrarBic, const QString& senderBic);
QString SenderBicForbiddenMessage();

// --- the base documents ---

// A base document dated after today (a row without a date passes).
bool BaseDocumentDateLater(const QDate& documentDate, const QDate& today);
QString BaseDocumentDateMessage();
// No place of settlement and no base document, where the page asks for one.
bool BaseDocumentMissing(bool needsBaseDocument, const QString& registrarCode, const QString& registrarBic,
                         int baseRows);
QString BaseDocumentMissingMessage();

// --- the sender ---

// Additional information holding "RDR REG" (letter case counts) asks for the
// sender's account "1" exactly.
bool RdrRegAccountWrong(const QString& addInfo, const QString& senderAccount);
QString RdrRegAccountMessage();

// --- the security's settlement kind (the central-depository scheme) ---

inline const QString kCentralDepositoryKind = QStringLiteral("КВБД");
// What a security of the central-depository scheme asks of the sender's
// documents: nothing for another kind or when the page does not check them;
// else the receiver's account must be of a known type ("9999": unknown) and
// the sender must have identity documents (when the frame is enabled).
struct TSenderDocFaults
{
    bool accountUnknown = false;
    bool documentsMissing = false;
};
TSenderDocFaults SenderDocFaults(bool needsSenderDocChecks, const QString& securityKind, const QString& accountGroup,
                                 bool senderDocumentsEnabled, int senderDocuments);
QString AccountUnknownMessage();
QString SenderDocumentsMissingMessage();
// The operation on such a security is forbidden (35/1 from 351_7, 37 from 37_7).
QString CentralDepositoryForbiddenMessage();

// --- the fund-unit acquisition (35/2) ---

// A filled value that does not read as a number above zero (either decimal separator).
bool PositiveValueWrong(const QString& value);
QString PositiveValueMessage(const QString& caption);
// The operation-basis code is one of the dictionary's.
bool BasisCodeKnown(const QString& code);
QString BasisCodeUnknownMessage(const QString& code);

// --- the basis name ---

// The basis name is required when the basis code's fixed_name is set and is
// not "Y"; otherwise (no code, no row, no value, "Y") it must stay empty.
bool BasisNameRequired(const QString& basisCode);

// --- the receiver ---

// The section identifier stands for the account and the section: each given
// side disables the other. The section is asked for beside an account.
struct TSectionIdentRules
{
    bool accountDisabled = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool identifierDisabled = false;
};
TSectionIdentRules SectionIdentRules(const QString& account, const QString& section, const QString& identifier);
// Neither the identifier nor both the account and the section.
bool SectionIdentMissing(const QString& account, const QString& section, const QString& identifier);
QString SectionIdentMissingMessage();

// What a security of the central-depository scheme asks of the receiver's
// client name: required on an account of neither owner nor trust type,
// withdrawn on an owner's account; nothing for another kind or no account.
enum class TClientNameRule { None, Required, Disabled };
TClientNameRule ReceiverClientNameRule(const QString& securityKind, const QString& account,
                                       const QString& accountGroup);

// --- order 37: the settlement bridge ---

// The bridge flag of the security when the place is the bridge's, for a
// security the directory holds whose flag is not "Y".
bool BridgeWarningDue(const QString& registrarCode, const QString& securityCode);
QString BridgeWarningMessage();
// The settlement date is asked for the securities of groups "3" and "4".
bool SettlementDateRequired(const QString& securityGroup);

// --- order 37: services of higher-tier depositories ---

// A filled pool identifier outside SWIFT's x character set.
bool PoolIdentifierWrong(const QString& poolIdentifier);
QString PoolIdentifierMessage();
// The place named by the registrar code, else by the BIC.
QString SettlementPlaceName(const QString& registrarCode, const QString& registrarBic);
// The place's allow_additional_fields is absent, NULL or "1".
bool AdditionalFieldsAllowed(const QString& registrarCode, const QString& registrarBic);
QString AdditionalFieldsMessage(const QString& place);
// The priority is one of the place's priorities in use.
bool PriorityAllowed(const QString& registrarCode, const QString& registrarBic, const QString& priority);
QString PriorityMessage(const QString& place);
// The receiver's section (by participant, account and section, or by its
// identifier) is of a type of the group "CAAR"; a section whose type is not
// found passes.
bool SectionAllowsHigherTierServices(const QString& participant, const QString& account, const QString& section,
                                     const QString& sectionId);
QString HigherTierServicesMessage(const QString& section);
// The priorities' lookup of the place, its columns before "from".
QString PriorityLookupSql(const QString& columns);
