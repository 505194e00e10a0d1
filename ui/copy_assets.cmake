# Copies the App's assets beside the library at build time: the Geist fonts fetched by the
# set-up script and the repository's assets/ folder (when it has files).
file(MAKE_DIRECTORY ${DEST}/fonts)
foreach(weight Regular Medium SemiBold Bold)
  set(font ${SOURCE}/third_party/fonts/Geist-${weight}.ttf)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Missing ${font}: run scripts/setup.sh")
  endif()
  file(COPY ${font} DESTINATION ${DEST}/fonts)
endforeach()
if(EXISTS ${SOURCE}/assets)
  file(COPY ${SOURCE}/assets/ DESTINATION ${DEST})
endif()
