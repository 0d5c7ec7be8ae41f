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
// Each offer is one question of a series (MsgYesNoToAll): "Да для всех" or
// "Нет для всех" answers it and every offer after it at this login, so that a
// user with many pending groups answers once. A new database is asked once
// whether to take every group to its newest formats. Questions and answers are
// logged; statements run on the calling thread's DU; their errors pass on.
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
    // On a database that holds nothing yet: when any offer is pending, the one
    // question NewDatabaseSwitchQuestion(); Yes takes the whole calendar as if
    // every offer were accepted, No leaves the offers for the next login.
    void OfferFormatSwitchesAtOnce();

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
    // How the offers of a run are answered.
    enum class TAnswering { Ask, AllYes, AllNo, Probe };
    // The answer to one offer (asked, or given for the rest of the series); a
    // probe only notes that an offer is pending and answers No.
    bool accept(const QString& question);
    void runCalendar();
    // Asks one of the early switches with its own text.
    void offerEarlySwitch(const QString& date, int testedId, const QString& question, const QString& oldIds,
                          const QString& newIds, bool afterOctober2002);
    void setActive(const QString& ids, bool active);
    // The pooled query of the run (taken when a method is called on its own).
    int query();

    int FInd = -1;
    TAnswering FAnswering = TAnswering::Ask;
    bool FPending = false;
};

// The one question on a new database.
QString NewDatabaseSwitchQuestion();

