#pragma once

#include "documents/iso/ISONotifications.h"

// The header classes of the transit and order messages: each gives the header's
// properties their columns or keeps them out of the row; the XML paths are the
// business application header's.

namespace isoheaders {

// Transit messages: sender, receiver, message definition and business service.
inline constexpr TPropertyRow kTranzit[] = {
    {"Sender", nullptr, "sender", 35},
    {"Receiver", nullptr, "receiver", 35},
    {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "iso_notify_type", 35},
    {"BizSvc", nullptr, "biz_svc", 5},
    {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "-"},
    {"RelatedBizMsgIdr", nullptr, "-"},
    {"DateTime", nullptr, "-"},
};
// Transit voting instructions: and the related message definition.
inline constexpr TPropertyRow kVotingTranzit[] = {
    {"Sender", nullptr, "sender", 35},
    {"Receiver", nullptr, "receiver", 35},
    {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "iso_notify_type", 35},
    {"BizSvc", nullptr, "biz_svc", 5},
    {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "related_iso_notify_type", 35},
    {"RelatedBizMsgIdr", nullptr, "-"},
    {"DateTime", nullptr, "-"},
};
// Processing notifications: and the related message's definition and number.
inline constexpr TPropertyRow kProcessing[] = {
    {"Sender", nullptr, "sender", 35},
    {"Receiver", nullptr, "receiver", 35},
    {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "iso_notify_type", 35},
    {"BizSvc", nullptr, "biz_svc", 5},
    {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "related_iso_notify_type", 35},
    {"RelatedBizMsgIdr", nullptr, "related_doc_num", 35},
    {"DateTime", nullptr, "-"},
};
// Orders, and the report messages: the message definition only.
inline constexpr TPropertyRow kDefinitionOnly[] = {
    {"Sender", nullptr, "-"},
    {"Receiver", nullptr, "-"},
    {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "iso_notify_type", 35},
    {"BizSvc", nullptr, "-"},
    {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "-"},
    {"RelatedBizMsgIdr", nullptr, "-"},
    {"DateTime", nullptr, "-"},
};
// Meeting instructions sent: the message definition and the related one.
inline constexpr TPropertyRow kMeetingInstructionOrder[] = {
    {"Sender", nullptr, "-"},
    {"Receiver", nullptr, "-"},
    {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "iso_notify_type", 35},
    {"BizSvc", nullptr, "-"},
    {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "related_iso_notify_type", 35},
    {"RelatedBizMsgIdr", nullptr, "-"},
    {"DateTime", nullptr, "-"},
};
// A request for a meeting has no related message: neither read nor stored.
inline constexpr TPropertyRow kNoRelatedMessage[] = {
    {"RelatedNotifyType", "-", "-"},
};

} // namespace isoheaders

using TISOTranzitHeader = TTableClass<"TISOTranzitHeader", TISOMessageHeader, isoheaders::kTranzit>;
using TISOVotingInstructionsTranzitHeader =
    TTableClass<"TISOVotingInstructionsTranzitHeader", TISOMessageHeader, isoheaders::kVotingTranzit>;
using TISOVotingInstructionsND004TranzitHeader =
    TTableClass<"TISOVotingInstructionsND004TranzitHeader", TISOVotingInstructionsTranzitHeader, isoheaders::kNoRelatedMessage>;
using TSN041Header = TTableClass<"TSN041Header", TISOMessageHeader, isoheaders::kProcessing>;
using TISOOrderHeader = TTableClass<"TISOOrderHeader", TISOMessageHeader, isoheaders::kDefinitionOnly>;
using TISOMeetingInstructionOrderHeader =
    TTableClass<"TISOMeetingInstructionOrderHeader", TISOMessageHeader, isoheaders::kMeetingInstructionOrder>;
using TISOMeetingInstructionND004OrderHeader =
    TTableClass<"TISOMeetingInstructionND004OrderHeader", TISOMeetingInstructionOrderHeader, isoheaders::kNoRelatedMessage>;
