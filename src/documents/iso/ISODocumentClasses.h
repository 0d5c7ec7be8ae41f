#pragma once

#include "core/orm/CoreTypeInfo.h"

#include <QString>

#include <span>

// The document classes of the registered ISO 20022 types, found by their
// class names. Each class drags a message, a header and a body template along,
// so the classes are instantiated a few families per unit
// (ISODocumentClasses*.cpp) and the registry names them instead.
struct TIsoDocumentClassRow
{
    const char* name;
    TRttiClassGetter getter;
};

std::span<const TIsoDocumentClassRow> IsoMeetingDocumentClasses();
std::span<const TIsoDocumentClassRow> IsoVotingDocumentClasses();
std::span<const TIsoDocumentClassRow> IsoCorpActionNotificationClasses();
std::span<const TIsoDocumentClassRow> IsoCorpActionMovementClasses();
std::span<const TIsoDocumentClassRow> IsoCorpActionInstructionClasses();
std::span<const TIsoDocumentClassRow> IsoVotingOrderClasses();
std::span<const TIsoDocumentClassRow> IsoCorpActionOrderClasses();

// The class of that name; EAssertionFailed for a name no unit declares.
TRttiClassGetter IsoDocumentClass(const QString& name);
