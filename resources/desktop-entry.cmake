# Writes calvex.desktop into the installation folder (run by `cmake --install`, with
# CALVEX_DESKTOP_IN set). The folder may hold blanks and other characters that the desktop
# entry format reserves, so every value is escaped as that format asks.

# The escapes of a string value: backslash, then the control characters.
function(desktop_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(folder "${CMAKE_INSTALL_PREFIX}")
# The program as one quoted argument of Exec: inside the quotes " ` $ and \ take a backslash,
# and a % is doubled so that it is no field code; the string escapes apply on top.
set(program "${folder}/calvex")
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "\"" "\\\"" program "${program}")
string(REPLACE "`" "\\`" program "${program}")
string(REPLACE "$" "\\$" program "${program}")
string(REPLACE "%" "%%" program "${program}")
desktop_string(exec "\"${program}\"")
desktop_string(path "${folder}")
desktop_string(icon "${folder}/calvex.png")

file(READ "${CALVEX_DESKTOP_IN}" entry)
string(REPLACE "@EXEC@" "${exec}" entry "${entry}")
string(REPLACE "@PATH@" "${path}" entry "${entry}")
string(REPLACE "@ICON@" "${icon}" entry "${entry}")
file(WRITE "$ENV{DESTDIR}${folder}/calvex.desktop" "${entry}")
message(STATUS "Installing: $ENV{DESTDIR}${folder}/calvex.desktop")
