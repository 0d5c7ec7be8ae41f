#pragma once

#include <QString>

// The small enumerations of an owner-list document and their stored codes.

// Whose list it is: an order 62's own, or a REESTR08 list that a transit
// document carries to a registrar.
enum TRegisterListType { rltO62, rltRestr08 };
// The purpose of the list (the message function of the header).
enum TO62Destination { o62dUnknown, o62dNew, o62dChange, o62dReplace };
// The category of a register list (register_list_category).
enum TRegisterListCategory { rlcUnknown, rlcAdd, rlcReplace, rlcChange, rlcDelete };
// The category of a shareholder (shareholder_category).
enum TShareholderCategory { scDel, scAdd };

// "ADD", "REP", "CHN" or "DEL" in any case; rlcUnknown for anything else.
TRegisterListCategory StrToRegisterListCategory(const QString& text);
// The code of a category (empty for rlcUnknown).
QString RegisterListCategoryToStr(TRegisterListCategory category);
// "DEL" or "ADD" in any case; anything else raises "StrToShareholderCategory,
// неправильное значение [<text>]".
TShareholderCategory StrToShareholderCategory(const QString& text);
QString ShareholderCategoryToStr(TShareholderCategory category);
// "", "NEWM", "AMND" or "REPL".
QString DestinationToStr(TO62Destination destination);
// The destination of exactly that code; o62dUnknown for any other text.
TO62Destination StrToDestination(const QString& text);
// The caption of a register list: one for every list of a new or replacing
// list, else by the category code (an unknown code shows as it is).
QString GetRegisterListCaption(TO62Destination destination, const QString& categoryCode);
