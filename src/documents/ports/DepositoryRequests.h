#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <map>

// The requests a workstation sends the depository on its own: the order-state
// request, the request for the transit counterparties' certificates and the
// revocation lists, a sign of life, and the request to send again the packages
// that a received list of sent documents names but that never arrived.
enum class TZeltRequestType { zrtOrderState = 0, zrtCertificate, zrtPing, zrtRepeatList };

// A package the depository's list names and this workstation never received:
// the other hash of its list row and the dates for which it is missing.
struct TMissedHashItem
{
    QString FOtherHash;
    QList<QDate> FDateList;
};
// The missing packages by the hash text their list row was found by.
using TMissedHashes = std::map<QString, TMissedHashItem>;

// The exchange makes the request file, sends it over the current channel and
// frees it. The exchange installs it at start; until then every call fails
// naming what is missing.
class IDepositoryRequests
{
public:
    virtual ~IDepositoryRequests() = default;
    // zrtRepeatList takes the missing packages; the other kinds none.
    virtual void SendDepositoryRequest(TZeltRequestType type, const TMissedHashes& missed) = 0;
};

// The installed requests, or the stand-in that fails.
IDepositoryRequests& DepositoryRequests();
// Installs the requests (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IDepositoryRequests* SetDepositoryRequests(IDepositoryRequests* requests);
