#pragma once

#include <memory>

class TDBOrder62;
class TDBOwnerList;
class TLock;

// Shareholders of an owner list written into the directory of owners.

// Takes the directory-edit lock for a write into the directory of owners.
// The directory window of this workstation holds the same lock and does not
// block it; another workstation's does: then the refusal was shown and False
// is answered, and nothing may be written.
bool LockDirectoryOfOwners(std::unique_ptr<TLock>& lock);

// Every shareholder "ADD" of the lists "ADD" and "REP" into the directory,
// each written as soon as it is copied, with the progress window shown. False
// (nothing written) when another workstation edits the directory. An error
// propagates; the shareholders written before it stay written.
bool PutOwnersToDirectory(TDBOrder62& order);

// The current shareholder into the directory's owner of its code (case and
// surrounding blanks aside) or a new owner: questionnaire, documents, phones,
// codes, the account with its tax exemptions and the bank requisites of the
// list's kind; the shareholder's manual-edit mark is dropped and the
// directory written.
void PutShareholderToDirectory(TDBOrder62& order, TDBOwnerList& ownerList);
