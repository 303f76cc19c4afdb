# The rules of Register.ini's and DbAliases.cfg's text, on the INI document and ProfileFile
# alone: how a file is read, how a write changes it in place, its encodings kept to the byte, and
# a document changed many times in a row reading as its bytes do.
foreach(name tst_ini_reading tst_ini_writing tst_ini_encoding tst_ini_sequences)
    calvex_add_test(${name} SOURCES ${name}.cpp LIBS calvex_core TIMEOUT 60)
endforeach()
