# Writes the SETUP distribution folder (see cmake/Distribution.cmake):
#   cmake -DOUT=... -DDIRECTORY=... -DSETUP=... -DKORVEXW=... -DKORVEX=...
#         -DLZCOMPRESS=... [-DSTRIP=strip] -DTEXTS=a|b|c -P make_distribution.cmake
# The programs are copied as they are; each text file is compressed under
# its old-style name, the character taken out of the name kept in the header.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${SETUP} ${KORVEXW} ${KORVEX} DESTINATION ${OUT})
# Without the debugging information the programs are a fraction of the size.
if(STRIP)
  foreach(program ${SETUP} ${KORVEXW} ${KORVEX})
    get_filename_component(name ${program} NAME)
    execute_process(COMMAND ${STRIP} --strip-debug ${OUT}/${name})
  endforeach()
endif()

# SpaceRequired is what SETUP will write: the sizes before compression.
set(space 0)
foreach(program ${KORVEXW} ${KORVEX})
  get_filename_component(name ${program} NAME)
  file(SIZE ${OUT}/${name} size)
  math(EXPR space "${space} + ${size}")
endforeach()

string(REPLACE "|" ";" texts "${TEXTS}")
set(compressed)
foreach(text ${texts})
  get_filename_component(name ${text} NAME)
  string(REGEX REPLACE ".$" "_" packed ${name})
  execute_process(COMMAND ${LZCOMPRESS} ${text} ${OUT}/${packed} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not compress ${text}")
  endif()
  file(SIZE ${text} size)
  math(EXPR space "${space} + ${size}")
  set(packed_${name} ${packed})
endforeach()

file(WRITE ${OUT}/SETUP.INI
"; KORVEX installation script, read by SETUP from its own folder
[Application]
Name=KORVEX
SpaceRequired=${space}
Directory=${DIRECTORY}
Group Description=KORVEX - Global Text Editor
ReadMe=README.TXT

[Files]
KORVEXW=KORVEX program,1,D
korvex=KORVEX for terminals,1,D
${packed_KORVEXW.HLP}=Help file,1,D
; the user's own settings are kept
${packed_KORVEXW.INI}=Settings,1,N
${packed_README.TXT}=Read me file,1,Y

[Icons]
KORVEXW=KORVEX
")
