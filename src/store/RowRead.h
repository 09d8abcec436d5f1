#pragma once

namespace mvt {

class Statement;

// Steps a read once: true with a row, false when there is none. A step that fails is no missing row:
// it raises DatabaseError, so a busy or damaged file never shows up as placeholder texts.
bool readRow(Statement &statement);

// Steps a read to its end and tells whether any row came back; a failed step raises as above.
bool anyRow(Statement &statement);

} // namespace mvt
