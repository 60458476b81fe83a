-- Package database Package.mdb (plain SQLite, no key).
-- Develop's first row holds the splash picture as the bytes of an image file.
-- Delivered without rows: the splash then shows 2.jpg from the program folder when there is
-- one, else its built-in picture. A row with a Null picture would hide 2.jpg, so none is added.

CREATE TABLE Develop (
    SplashPicture BLOB
);
