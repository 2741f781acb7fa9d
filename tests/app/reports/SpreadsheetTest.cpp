// SpreadsheetTest.cpp: placeholder, filled below.
