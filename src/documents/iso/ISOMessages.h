/*
 * Builds each message type at compile time from aliases alone, with no function bodies or data of
 * its own. A header and a body class are joined, given a class name, a root element and a required
 * flag, and the resulting message type is then passed to a transit or order document template
 * along with a table name. Several document classes share one table, so a column change made for
 * one touches its neighbours: T2SEEV012 and T2ND005 both use iso_trzt_meeting_notifications. Root
 * elements are not unique either: TND001TranzitMessage and TND003TranzitMessage have the same one,
 * but only the first requires it. Class names are repeated as strings, and the compiler does not
 * check that they match the alias.
 */
#pragma once

#include "documents/iso/ISOMessageBodies.h"
#include "documents/iso/ISOMessageHeaders.h"

// The message and document classes of the registered ISO 20022 types, one row
// each: a message is its root element (required or not when read) over a header
// and a body class; a document binds it to a transit document version or an
// order and stores it in its table.

template <TClassName Name, class Header, class Body, TClassName Root, bool Required>
using TIsoMessage = TISOMessageClass<Name, TISOMessageOf<Header, Body>, Root, Required>;

// --- transit messages ---

using TCA012TranzitMessage = TIsoMessage<"TCA012TranzitMessage", TISOTranzitHeader, TCA012Body, "MeetingNotification", true>;
using TCA021TranzitMessage = TIsoMessage<"TCA021TranzitMessage", TISOTranzitHeader, TCA021Body, "MeetingCancellation", true>;
using TCA061TranzitMessage = TIsoMessage<"TCA061TranzitMessage", TISOTranzitHeader, TCA061Body, "MeetingInstructionStatus", true>;
using TCA082TranzitMessage = TIsoMessage<"TCA082TranzitMessage", TISOTranzitHeader, TCA082Body, "MeetingResultDissemination", true>;
using TCA041TranzitMessage = TIsoMessage<"TCA041TranzitMessage", TISOVotingInstructionsTranzitHeader,
                                         TMeetingInstructionCATranzitBody, "MeetingInstruction", true>;
using TND004TranzitMessage = TIsoMessage<"TND004TranzitMessage", TISOVotingInstructionsND004TranzitHeader,
                                         TMeetingInstructionND004TranzitBody, "RequestForMeeting", true>;
using T2ADMI041TranzitMessage = TIsoMessage<"T2ADMI041TranzitMessage", TSN041Header, TSN041Body, "SystemEventNotification", true>;
using T2ADMI021TranzitMessage = TIsoMessage<"T2ADMI021TranzitMessage", TSN041Header, TAM021Body, "MessageReject", true>;
using T2SEEV031TranzitMessage =
    TIsoMessage<"T2SEEV031TranzitMessage", TISOTranzitHeader, TCA311Body, "CorporateActionNotification", true>;
using T2SEEV034TranzitMessage =
    TIsoMessage<"T2SEEV034TranzitMessage", TISOTranzitHeader, TCA341Body, "CorporateActionInstructionStatusAdvice", true>;
using T2SEEV038TranzitMessage = TIsoMessage<"T2SEEV038TranzitMessage", TISOTranzitHeader, TCA381Body, "CorporateActionNarrative", true>;
using T2SEEV039TranzitMessage =
    TIsoMessage<"T2SEEV039TranzitMessage", TISOTranzitHeader, TCA391Body, "CorporateActionCancellationAdvice", true>;
using T2SEEV411TranzitMessage = TIsoMessage<"T2SEEV411TranzitMessage", TISOTranzitHeader, TCA411Body,
                                            "CorporateActionInstructionCancellationRequestStatusAdvice", true>;
using T2SEMT014TranzitMessage =
    TIsoMessage<"T2SEMT014TranzitMessage", TISOTranzitHeader, TSM014Body, "IntraPositionMovementStatusAdvice", true>;
using TND001TranzitMessage =
    TIsoMessage<"TND001TranzitMessage", TISOTranzitHeader, TND001Body, "CorporateActionMovementPreliminaryAdviceReport", true>;
using TND002TranzitMessage = TIsoMessage<"TND002TranzitMessage", TISOTranzitHeader, TND002Body,
                                         "CorporateActionMovementPreliminaryAdviceReportStatusAdvice", true>;
using TND003TranzitMessage =
    TIsoMessage<"TND003TranzitMessage", TISOTranzitHeader, TND003Body, "CorporateActionMovementPreliminaryAdviceReport", false>;
using TND005TranzitMessage = TIsoMessage<"TND005TranzitMessage", TISOTranzitHeader, TND005Body, "RequestForMeetingStatus", true>;
using TCA331TranzitMessage = TIsoMessage<"TCA331TranzitMessage", TISOTranzitHeader, TCA331Body, "CorporateActionInstruction", true>;
using TCA401TranzitMessage =
    TIsoMessage<"TCA401TranzitMessage", TISOTranzitHeader, TCA401Body, "CorporateActionInstructionCancellationRequest", true>;
using TSM013TranzitMessage =
    TIsoMessage<"TSM013TranzitMessage", TISOTranzitHeader, TSM131Body, "IntraPositionMovementInstruction", true>;
using TCA382TranzitMessage = TIsoMessage<"TCA382TranzitMessage", TISOTranzitHeader, TCA382Body, "CorporateActionNarrative", true>;

// --- order messages ---

using TCA041OrderMessage = TIsoMessage<"TCA041OrderMessage", TISOMeetingInstructionOrderHeader,
                                       TMeetingInstructionCAOrderBody, "MeetingInstruction", false>;
using TND004OrderMessage = TIsoMessage<"TND004OrderMessage", TISOMeetingInstructionND004OrderHeader,
                                       TMeetingInstructionND004OrderBody, "RequestForMeeting", false>;
using TCA331OrderMessage = TIsoMessage<"TCA331OrderMessage", TISOOrderHeader, TCA331Body, "CorporateActionInstruction", false>;
using TCA401OrderMessage =
    TIsoMessage<"TCA401OrderMessage", TISOOrderHeader, TCA401Body, "CorporateActionInstructionCancellationRequest", false>;
using TSM131OrderMessage = TIsoMessage<"TSM131OrderMessage", TISOOrderHeader, TSM131Body, "IntraPositionMovementInstruction", false>;
using TCA382OrderMessage = TIsoMessage<"TCA382OrderMessage", TISOOrderHeader, TCA382Body, "CorporateActionNarrative", false>;

// --- document classes ---

template <TClassName Name, class Message, TClassName Table>
using TIsoTranzitClass = TISODocumentClass<Name, TISOTranzitDocument<Message>, Table>;
// Differs from the transit template above only in wrapping the message in TISOOrderDocument. The
// corporate action orders reuse the transit body classes, so an edit to a shared body reaches two
// tables. For example, TCA331Body serves TCA331 in iso_corp_action_instructions and T2SEEV033 in
// iso_trzt_corp_action_instructions. Their headers differ: the order keeps only iso_notify_type,
// while the transit row also takes sender, receiver and biz_svc. The voting pair, TCA041 and
// TND004, has order bodies separate from the transit ones, so a change there must be made on each
// side that needs it.
template <TClassName Name, class Message, TClassName Table>
using TIsoOrderClass = TISODocumentClass<Name, TISOOrderDocument<Message>, Table>;

using T2SEEV012 = TIsoTranzitClass<"T2SEEV012", TCA012TranzitMessage, "iso_trzt_meeting_notifications">;
using T2SEEV021 = TIsoTranzitClass<"T2SEEV021", TCA021TranzitMessage, "iso_trzt_meeting_notifications">;
using T2SEEV061 = TIsoTranzitClass<"T2SEEV061", TCA061TranzitMessage, "iso_trzt_meeting_notifications">;
using T2SEEV082 = TIsoTranzitClass<"T2SEEV082", TCA082TranzitMessage, "iso_trzt_meeting_notifications">;
using T2SEEV041 = TIsoTranzitClass<"T2SEEV041", TCA041TranzitMessage, "iso_trzt_voting_instructions">;
using T2SEEVND004 = TIsoTranzitClass<"T2SEEVND004", TND004TranzitMessage, "iso_trzt_voting_instructions">;
using T2ADMI041 = TIsoTranzitClass<"T2ADMI041", T2ADMI041TranzitMessage, "iso_trzt_processing_notifications">;
using T2ADMI021 = TIsoTranzitClass<"T2ADMI021", T2ADMI021TranzitMessage, "iso_trzt_processing_notifications">;
using T2SEEV031 = TIsoTranzitClass<"T2SEEV031", T2SEEV031TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2SEEV034 = TIsoTranzitClass<"T2SEEV034", T2SEEV034TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2SEEV038 = TIsoTranzitClass<"T2SEEV038", T2SEEV038TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2SEEV039 = TIsoTranzitClass<"T2SEEV039", T2SEEV039TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2SEEV411 = TIsoTranzitClass<"T2SEEV411", T2SEEV411TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2SEMT014 = TIsoTranzitClass<"T2SEMT014", T2SEMT014TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2ND001 = TIsoTranzitClass<"T2ND001", TND001TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2ND002 = TIsoTranzitClass<"T2ND002", TND002TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2ND003 = TIsoTranzitClass<"T2ND003", TND003TranzitMessage, "iso_trzt_corp_action_notifications">;
using T2ND005 = TIsoTranzitClass<"T2ND005", TND005TranzitMessage, "iso_trzt_meeting_notifications">;
using T2SEEV033 = TIsoTranzitClass<"T2SEEV033", TCA331TranzitMessage, "iso_trzt_corp_action_instructions">;
using T2SEEV040 = TIsoTranzitClass<"T2SEEV040", TCA401TranzitMessage, "iso_trzt_corp_action_instructions">;
using T2SEMT013 = TIsoTranzitClass<"T2SEMT013", TSM013TranzitMessage, "iso_trzt_corp_action_instructions">;
using T2SEEV382 = TIsoTranzitClass<"T2SEEV382", TCA382TranzitMessage, "iso_trzt_corp_action_instructions">;

using TCA041 = TIsoOrderClass<"TCA041", TCA041OrderMessage, "iso_voting_instructions">;
using TND004 = TIsoOrderClass<"TND004", TND004OrderMessage, "iso_voting_instructions">;
using TCA331 = TIsoOrderClass<"TCA331", TCA331OrderMessage, "iso_corp_action_instructions">;
using TCA401 = TIsoOrderClass<"TCA401", TCA401OrderMessage, "iso_corp_action_instructions">;
using TSM131 = TIsoOrderClass<"TSM131", TSM131OrderMessage, "iso_corp_action_instructions">;
using TCA382 = TIsoOrderClass<"TCA382", TCA382OrderMessage, "iso_corp_action_instructions">;
