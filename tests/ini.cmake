# The rules of Register.ini's and DbAliases.cfg's text, on the INI document and ProfileFile
# alone: how a file is read, how a write changes it in place, and its encodings kept to the byte.
foreach(name tst_ini_reading tst_ini_writing tst_ini_encoding)
    calvex_add_test(${name} SOURCES ${name}.cpp LIBS calvex_core TIMEOUT 60)
endforeach()
