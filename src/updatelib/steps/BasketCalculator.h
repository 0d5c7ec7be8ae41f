#pragma once

// The calculator of direct REPO deals with the central bank: the tables of the
// deal-obligations document and of the basket-selection document, and the
// server routines with which the workstation edits and saves a basket
// (f_dec_to_str, p_add_to_basket, p_fill_basket, p_commit_basket,
// p_commit_liability; the temporary tables they read are named in the
// routines' script, steps/v91/BASKET_ROUTINES.sql).

// Creates the four calculator tables when missing and (re)creates the routines.
void InstallBasketCalculator();

// Brings clc_di_liability to its final shape (id without identity, its index
// and the basket's foreign key to it) keeping every row and id, sets the
// counter 'di_liability_id' to the next free id, recreates the routines and
// makes tedics.ident_code varchar(12) not null. Runs the same on every run.
void UpdateDealLiabilities();
