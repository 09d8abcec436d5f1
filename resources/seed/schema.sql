-- The seed database every new user starts from. Columns carry no PRIMARY KEY or DEFAULT:
-- the program's statements set every value they rely on.
CREATE TABLE Recipes (RecipeId INTEGER, DeviceId TEXT, RecipeName TEXT, Comments TEXT, Preparation TEXT,
    Language TEXT, EstimatedServing INTEGER, EstimatedPreparationTime INTEGER, EstimatedCaloriesServing INTEGER,
    SharedDate INTEGER, SyncVersion INTEGER, ModifiedSinceSync INTEGER);
CREATE INDEX RecipesKey ON Recipes (RecipeId, DeviceId);

CREATE TABLE RecipeIngredients (IngredientId INTEGER, RecipeId INTEGER, DeviceId TEXT, IngredientName TEXT,
    Quantity TEXT);
CREATE INDEX RecipeIngredientsOwner ON RecipeIngredients (RecipeId, DeviceId);

CREATE TABLE RecipeCategories (CategoryId INTEGER, RecipeId INTEGER, DeviceId TEXT, CategoryName TEXT);
CREATE INDEX RecipeCategoriesOwner ON RecipeCategories (RecipeId, DeviceId);
CREATE INDEX RecipeCategoriesName ON RecipeCategories (CategoryName);

CREATE TABLE ShoppingLists (ShoppingListId INTEGER, DeviceId TEXT, ShoppingListName TEXT, Comments TEXT,
    SyncVersion INTEGER, ModifiedSinceSync INTEGER);
CREATE INDEX ShoppingListsKey ON ShoppingLists (ShoppingListId, DeviceId);

CREATE TABLE ShoppingListItems (ItemId INTEGER, ShoppingListId INTEGER, DeviceId TEXT, ItemName TEXT,
    Quantity TEXT, Completed INTEGER, Ordering INTEGER);
CREATE INDEX ShoppingListItemsOwner ON ShoppingListItems (ShoppingListId, DeviceId);
CREATE INDEX ShoppingListItemsKey ON ShoppingListItems (ItemId, ShoppingListId, DeviceId);

-- SyncVersion of a history name and of its tombstone: the service's version of the name as received,
-- 0 for a name made here since, NULL when unknown (a row of an earlier release, or an earlier service).
CREATE TABLE ShoppingListItemHistory (ItemName TEXT, FirstPurchaseDate INTEGER, LastPurchaseDate INTEGER,
    TotalPurchases INTEGER, PurchasesSinceSync INTEGER, CreationDate INTEGER, SyncVersion INTEGER);
CREATE INDEX ShoppingListItemHistoryName ON ShoppingListItemHistory (ItemName);

CREATE TABLE DeletedRecipes (RecipeId INTEGER, DeviceId TEXT, SyncVersion INTEGER);
CREATE TABLE DeletedShoppingLists (ShoppingListId INTEGER, DeviceId TEXT, SyncVersion INTEGER);
CREATE TABLE DeletedHistoryItems (ItemName TEXT, DeletedDate INTEGER, SyncVersion INTEGER);
-- The number of the history message under way, kept until its answer is read: sent again with the
-- same number, a message whose answer was lost is known to the service and counted once.
CREATE TABLE HistoryMessage (Serial TEXT);
CREATE TABLE Filters (CategoryName TEXT);
CREATE TABLE Options (UserAccount TEXT, Password TEXT, Language TEXT);

-- This data folder's device identifier, made at its first start. A database of an earlier release has
-- no such table: it keeps the identifier its records already carry.
CREATE TABLE Device (DeviceId TEXT);

CREATE TABLE TableIds (LastId INTEGER);
INSERT INTO TableIds (LastId) VALUES (0);

CREATE TABLE Version (DBVersion VARCHAR);
INSERT INTO Version (DBVersion) VALUES ('2.0.0');
