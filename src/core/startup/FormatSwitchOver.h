#pragma once

#include <QString>

// The order-format switch-over offered at every login, after the schema-version
// check. The depository brings in new format versions of its orders on fixed
// dates; each format version is a row of order_descriptors, of which one per
// operation is active (isactive 'Y'). A built-in calendar lists the switch-overs;
// every entry whose date has come (today on or after it, Clock::now()) and that
// has not been applied yet is offered to the user as a question, and on Yes the
// old descriptors are made inactive and the new ones active. A declined entry is
// asked again at the next login. A few fixed corrections follow.
//
// Questions go through LogMsgYesNo (Yes/No, question icon, logged with the
// answer); statements run on the calling thread's DU; their errors pass on.
class TFormatSwitchOver
{
public:
    TFormatSwitchOver();
    ~TFormatSwitchOver();
    TFormatSwitchOver(const TFormatSwitchOver&) = delete;
    TFormatSwitchOver& operator=(const TFormatSwitchOver&) = delete;

    // The whole calendar in its order (the early switches first) on a pooled query
    // taken for the run and given back in every case.
    void OfferFormatSwitches();

    // A switch (due "dd.mm.yyyy"; operations as shown; comma-separated id lists):
    // asked only while the first old descriptor is active; Yes deactivates the old
    // ids and activates the new ones.
    void OfferFormatSwitch(const QString& date, const QString& operations, const QString& oldIds,
                           const QString& newIds);
    // New operations: the listed descriptors whose operation has no active
    // descriptor yet; Yes activates them and marks their operations in use.
    void OfferNewOperations(const QString& date, const QString& operations, const QString& ids);
    // A new format: the descriptor when it is inactive and its operation has no
    // active descriptor; Yes activates it and marks its operation in use.
    void OfferNewFormat(const QString& date, int id);

    // The fixed corrections run after the calendar at every login: at the
    // depository the latest descriptors of "31" and "13/1" active; the mistyped
    // transit documents of 25.04.2006 retyped; with the setting ENABLE_SUO the
    // twelve settlement-order descriptors active; the control accessor closed.
    void ApplyDescriptorFixes();

private:
    // Asks one of the early switches with its own text.
    void offerEarlySwitch(const QString& date, int testedId, const QString& question, const QString& oldIds,
                          const QString& newIds, bool afterOctober2002);
    void setActive(const QString& ids, bool active);
    // The pooled query of the run (taken when a method is called on its own).
    int query();

    int FInd = -1;
};

