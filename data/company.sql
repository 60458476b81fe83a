-- Company database Bookwell12.mdb (SQLCipher, keyed with the database password).
-- Texts compare case-blind (COLLATE NOCASE); dates are ISO text "yyyy-MM-dd[ hh:mm:ss]"
-- and keep the binary collation, so ordering and BETWEEN work on the text itself.
-- Every non-key field may hold Null: old rows do, and the Null repair tools rely on it.
-- The build tool adds the first user (ADMIN, position SUPER USER, hashed password) itself.

-- Vouchers of every kind; a weigh slip is a row with TransactionType 'Weight Slip'.
-- The first 23 fields are the ones every slip save writes, in its order. "Date" is the
-- first sort key of the slip lists but no slip save writes it; the last five belong to
-- other kinds of vouchers and only the Null repair touches them.
CREATE TABLE Voucher (
    VoucherID INTEGER PRIMARY KEY,
    TransactionType TEXT COLLATE NOCASE,
    OT1 TEXT COLLATE NOCASE,
    GrossTare TEXT COLLATE NOCASE,
    VchNo INTEGER,
    FromDate TEXT,
    ToDate TEXT,
    FromTime TEXT COLLATE NOCASE,
    ToTime TEXT COLLATE NOCASE,
    GrossWt REAL,
    TareWt REAL,
    BagsWt REAL,
    NetWt REAL,
    VehicleNo TEXT COLLATE NOCASE,
    SupplierName TEXT COLLATE NOCASE,
    Bags REAL,
    WPB REAL,
    ItemName TEXT COLLATE NOCASE,
    BuyerName TEXT COLLATE NOCASE,
    FirstCharges REAL,
    SecondCharges REAL,
    PurchaseBillNo TEXT COLLATE NOCASE,
    GRRRNo TEXT COLLATE NOCASE,
    "Date" TEXT,
    PurchaseBillDate TEXT,
    CashDetails1 TEXT COLLATE NOCASE,
    CashDetails2 TEXT COLLATE NOCASE,
    CashDetails3 TEXT COLLATE NOCASE,
    LongNarration TEXT COLLATE NOCASE
);

-- The one settings row. Flags hold "Y"/"N", lists the chosen item's text; the milk numbers
-- are numbers. Only the weighbridge and SMS fields (OT2-OT4, OT11-OT13, OT19-OT22, OT33,
-- OT34, AskForBillPrinting) are read outside the settings window.
CREATE TABLE Options (
    AllowRestrictedEntries TEXT COLLATE NOCASE,
    PrintWhat TEXT COLLATE NOCASE,
    ClosingStockValuation TEXT COLLATE NOCASE,
    BillFooter1 TEXT COLLATE NOCASE,
    BillFooter2 TEXT COLLATE NOCASE,
    BillFooter3 TEXT COLLATE NOCASE,
    BillFooter4 TEXT COLLATE NOCASE,
    MaintainBillingDetails TEXT COLLATE NOCASE,
    AskForBillPrinting TEXT COLLATE NOCASE,
    OT1 TEXT COLLATE NOCASE,
    OT2 TEXT COLLATE NOCASE,
    OT3 TEXT COLLATE NOCASE,
    OT4 TEXT COLLATE NOCASE,
    OT5 TEXT COLLATE NOCASE,
    OT6 TEXT COLLATE NOCASE,
    OT7 TEXT COLLATE NOCASE,
    OT8 TEXT COLLATE NOCASE,
    OT9 TEXT COLLATE NOCASE,
    OT10 TEXT COLLATE NOCASE,
    OT11 TEXT COLLATE NOCASE,
    OT12 TEXT COLLATE NOCASE,
    OT13 TEXT COLLATE NOCASE,
    OT14 TEXT COLLATE NOCASE,
    OT15 TEXT COLLATE NOCASE,
    OT16 TEXT COLLATE NOCASE,
    OT17 TEXT COLLATE NOCASE,
    OT18 TEXT COLLATE NOCASE,
    OT19 TEXT COLLATE NOCASE,
    OT20 TEXT COLLATE NOCASE,
    OT21 TEXT COLLATE NOCASE,
    OT22 TEXT COLLATE NOCASE,
    OT33 TEXT COLLATE NOCASE,
    OT34 TEXT COLLATE NOCASE,
    PrintCompanyName TEXT COLLATE NOCASE,
    PartyLastPrice TEXT COLLATE NOCASE,
    ItemValuationPrice TEXT COLLATE NOCASE,
    DateSelectionMethod TEXT COLLATE NOCASE,
    BuffaloMilkPurchaseSet TEXT COLLATE NOCASE,
    BuffaloMilkSaleSet TEXT COLLATE NOCASE,
    CowMilkPurchaseSet TEXT COLLATE NOCASE,
    CowMilkSaleSet TEXT COLLATE NOCASE,
    VLCMilkPurchaseSet TEXT COLLATE NOCASE,
    VLCMilkSaleSet TEXT COLLATE NOCASE,
    GetMilkRates TEXT COLLATE NOCASE,
    DefaultSNFAddition REAL,
    DefaultSNFAdditionCow REAL,
    DefaultSNFAdditionVLC REAL,
    BFatMin REAL,
    BFatMax REAL,
    BFatInterval REAL,
    BSNFMin REAL,
    BSnfMax REAL,
    BSnfInterval REAL,
    CFatMin REAL,
    CFatMax REAL,
    CFatInterval REAL,
    CSNFMin REAL,
    CSNFMax REAL,
    CSNFInterval REAL,
    ON1 REAL,
    ON2 REAL,
    ON3 REAL,
    ON4 REAL
);

-- Only the time of day of the first row's "Date" counts: the daily SMS time. Delivered
-- empty so that the SMS timer stays off until the settings are saved.
CREATE TABLE VatJournal (
    "Date" TEXT
);

-- The one company row, all texts, in the order the company window saves them.
CREATE TABLE Company (
    CompanyName TEXT COLLATE NOCASE,
    DealsIn TEXT COLLATE NOCASE,
    Address TEXT COLLATE NOCASE,
    Address2 TEXT COLLATE NOCASE,
    City TEXT COLLATE NOCASE,
    Phone TEXT COLLATE NOCASE,
    Mobile TEXT COLLATE NOCASE,
    Email TEXT COLLATE NOCASE,
    Website TEXT COLLATE NOCASE,
    CSTNo TEXT COLLATE NOCASE,
    ITPAN TEXT COLLATE NOCASE,
    TinNo TEXT COLLATE NOCASE,
    TANNo TEXT COLLATE NOCASE,
    TDSCircle TEXT COLLATE NOCASE,
    Add1 TEXT COLLATE NOCASE,
    Add2 TEXT COLLATE NOCASE,
    Add3 TEXT COLLATE NOCASE,
    Add4 TEXT COLLATE NOCASE,
    Add5 TEXT COLLATE NOCASE,
    Add6 TEXT COLLATE NOCASE,
    Add7 TEXT COLLATE NOCASE,
    Add8 TEXT COLLATE NOCASE,
    Add9 TEXT COLLATE NOCASE,
    Add10 TEXT COLLATE NOCASE,
    Add11 TEXT COLLATE NOCASE,
    Add12 TEXT COLLATE NOCASE,
    Add13 TEXT COLLATE NOCASE,
    Add14 TEXT COLLATE NOCASE,
    Add15 TEXT COLLATE NOCASE,
    Add16 TEXT COLLATE NOCASE,
    Add17 TEXT COLLATE NOCASE,
    Add18 TEXT COLLATE NOCASE,
    Add19 TEXT COLLATE NOCASE,
    Add20 TEXT COLLATE NOCASE,
    Add21 TEXT COLLATE NOCASE,
    Add22 TEXT COLLATE NOCASE
);

-- Password holds a libsodium crypto_pwhash_str hash of the upper-cased password.
-- UserPosition names a Position by its text, or "SUPER USER".
CREATE TABLE Users (
    UserID INTEGER PRIMARY KEY,
    UserName TEXT COLLATE NOCASE,
    UserFullName TEXT COLLATE NOCASE,
    UserPosition TEXT COLLATE NOCASE,
    Password TEXT COLLATE NOCASE
);

-- Users and rights rows refer to a position by its name, never by PositionId.
CREATE TABLE Position (
    PositionId INTEGER PRIMARY KEY,
    PositionName TEXT COLLATE NOCASE
);

-- Rights matrix: twelve rows per position, one per entry, flags "Y"/"N". The six
-- view-only entries get only View from the positions window.
CREATE TABLE UserProfile (
    Position TEXT COLLATE NOCASE,
    Entry TEXT COLLATE NOCASE,
    "Add" TEXT COLLATE NOCASE,
    Modify TEXT COLLATE NOCASE,
    "Delete" TEXT COLLATE NOCASE,
    "View" TEXT COLLATE NOCASE,
    "Print" TEXT COLLATE NOCASE
);

-- Only StartDate is read (by the Refresh tool, from the first row).
CREATE TABLE FinancialYear (
    FinancialYearID INTEGER PRIMARY KEY,
    StartDate TEXT,
    EndDate TEXT
);

-- Ledger accounts of the accounting side; only the Null repair touches them. The id and
-- name lead so that Nullmend, which never looks at the first field, leaves the key alone.
CREATE TABLE Account (
    AccountID INTEGER PRIMARY KEY,
    AccountName TEXT COLLATE NOCASE,
    Address TEXT COLLATE NOCASE,
    City TEXT COLLATE NOCASE,
    Address2 TEXT COLLATE NOCASE,
    State TEXT COLLATE NOCASE,
    Phone TEXT COLLATE NOCASE,
    ITPAN TEXT COLLATE NOCASE,
    TinNo TEXT COLLATE NOCASE,
    CSTNo TEXT COLLATE NOCASE,
    TDSCategoryID INTEGER,
    TDSCategoryName TEXT COLLATE NOCASE,
    PayeeID INTEGER,
    PayeeName TEXT COLLATE NOCASE,
    HalfYearlyDR REAL,
    AnnualDR REAL
);

CREATE TABLE Items (
    ItemID INTEGER PRIMARY KEY,
    ItemName TEXT COLLATE NOCASE,
    OT1 TEXT COLLATE NOCASE
);

-- Rate sets of the milk-collection side; nothing but Nullmend opens the table.
CREATE TABLE MilkRates (
    MilkRateID INTEGER PRIMARY KEY,
    SetName TEXT COLLATE NOCASE,
    Fat REAL,
    SNF REAL,
    Rate REAL
);

-- Indexes for the slip queries. The weigh-slip ones are partial on the literal
-- TransactionType = 'Weight Slip': a query must state that constant as text (not bound)
-- to use them, and then the planner cannot mistake the type, which nearly every row shares,
-- for a selective key and prefer it to a date range.
-- Slip numbering, Max(VchNo), and the statement's slip-number filter.
CREATE INDEX SlipVchNo ON Voucher (VchNo) WHERE TransactionType = 'Weight Slip';
-- Slip order "Date", VchNo, VoucherID (the rowid rides along): navigation and whole lists.
CREATE INDEX SlipOrder ON Voucher ("Date", VchNo) WHERE TransactionType = 'Weight Slip';
-- Statement range and the daily summary: first or second weighing on given days.
CREATE INDEX VoucherFromDate ON Voucher (FromDate);
CREATE INDEX VoucherToDate ON Voucher (ToDate);
-- Pending slips are few among many: the lookup by slip number and the pending list both
-- state "(GrossWt = 0 OR TareWt = 0)" with literal zeros, which selects this index.
CREATE INDEX VoucherPending ON Voucher ("Date", VchNo) WHERE GrossWt = 0 OR TareWt = 0;
-- The four name lists are refilled after every save, load and navigation step with
-- Select Distinct ... Where TransactionType = 'Weight Slip'; covering indexes spare a pass
-- over the whole table each time. The vehicle one also serves the tare pick-up.
CREATE INDEX VoucherVehicleNo ON Voucher (VehicleNo, TransactionType);
CREATE INDEX VoucherSupplierName ON Voucher (SupplierName, TransactionType);
CREATE INDEX VoucherBuyerName ON Voucher (BuyerName, TransactionType);
CREATE INDEX VoucherItemName ON Voucher (ItemName, TransactionType);
-- Login and the user window find users by name; names are unique, blind to case.
CREATE UNIQUE INDEX UsersUserName ON Users (UserName);

-- First start: printing, scale and SMS off, indicator on COM1 at 9600 baud. Every field
-- that the settings window reads without a Null guard holds a value.
INSERT INTO Options (
    AllowRestrictedEntries, PrintWhat, ClosingStockValuation, BillFooter1, BillFooter2,
    BillFooter3, BillFooter4, MaintainBillingDetails, AskForBillPrinting,
    OT1, OT2, OT3, OT4, OT5, OT6, OT7, OT8, OT9, OT10,
    OT11, OT12, OT13, OT14, OT15, OT16, OT17, OT18, OT19, OT20, OT21, OT22, OT33, OT34,
    PrintCompanyName, PartyLastPrice, ItemValuationPrice, DateSelectionMethod,
    BuffaloMilkPurchaseSet, BuffaloMilkSaleSet, CowMilkPurchaseSet, CowMilkSaleSet,
    VLCMilkPurchaseSet, VLCMilkSaleSet, GetMilkRates,
    DefaultSNFAddition, DefaultSNFAdditionCow, DefaultSNFAdditionVLC,
    BFatMin, BFatMax, BFatInterval, BSNFMin, BSnfMax, BSnfInterval,
    CFatMin, CFatMax, CFatInterval, CSNFMin, CSNFMax, CSNFInterval,
    ON1, ON2, ON3, ON4
) VALUES (
    'N', 'Name Wise', 'Automatic', 'Automatic', '0',
    '0', '0', '0', 'N',
    'N', 'N', 'N', 'N', 'N', 'N', '1', 'N', '----Select Helper-----', 'English',
    NULL, NULL, NULL, 'N', 'FAT/SNF', 'N', 'N', 'N', 'N', 'N', '1', 'N', NULL, '9600',
    'Y', 'N', 'Average', 'Select Max Date',
    'Set 1', 'Set 1', 'Set 1', 'Set 1',
    'Set 1', 'Set 1', 'Set Wise',
    0.14, 0.14, 0,
    5, 10, 0.1, 8, 10, 0.1,
    3, 6, 0.1, 7.5, 9.5, 0.1,
    0, 0, 0, 0
);

-- A demonstration company; the operator replaces it in the company window. Contact, tax and
-- deductor details are left empty: a slip prints only what the site gave.
INSERT INTO Company (
    CompanyName, DealsIn, Address, Address2, City, Phone, Mobile, Email, Website,
    CSTNo, ITPAN, TinNo, TANNo, TDSCircle,
    Add1, Add2, Add3, Add4, Add5, Add6, Add7, Add8, Add9, Add10, Add11,
    Add12, Add13, Add14, Add15, Add16, Add17, Add18, Add19, Add20, Add21, Add22
) VALUES (
    'Sunrise Weighbridge', '', 'Plot 14, Industrial Area', 'Near Grain Market',
    'Ludhiana', '', '', '', '',
    '', '', '', '', '',
    '', '', '', '', '', '', '', '', '', '', '',
    '', '', '', '', '', '', '', '', '', '', ''
);

INSERT INTO Position (PositionId, PositionName) VALUES (1, 'SUPER USER');

-- The twelve entries in the order the positions window writes them; all rights granted.
INSERT INTO UserProfile (Position, Entry, "Add", Modify, "Delete", "View", "Print") VALUES
    ('SUPER USER', 'Sales', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Purchase', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'User', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Account Vouchers', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Account Reports', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Customer', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Items', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Order Register', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Bill Register', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Inventory Reports', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Order Totals', 'Y', 'Y', 'Y', 'Y', 'Y'),
    ('SUPER USER', 'Bill Totals', 'Y', 'Y', 'Y', 'Y', 'Y');

-- Indian financial year, April to March; the Refresh tool lists its start.
INSERT INTO FinancialYear (FinancialYearID, StartDate, EndDate)
    VALUES (1, '2026-04-01', '2027-03-31');
