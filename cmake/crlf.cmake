# Copies a text file with every line ending in CR LF: cmake -DIN=... -DOUT=... -P crlf.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
