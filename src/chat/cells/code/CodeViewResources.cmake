# The code viewer's page, compiled into the chat layer as the application's
# own files under ":/codeview/": the template and styles of
# resources/codeview, and "application.js", which is Debian's highlight.js
# (package libjs-highlight.js) followed by the viewer's own colouring part.
# The page loads its scripts from these files only.
set(ZARVO_HIGHLIGHT_JS_DIR /usr/share/javascript/highlight.js CACHE PATH
    "Folder of highlight.js as Debian's libjs-highlight.js installs it")
set(highlight_js ${ZARVO_HIGHLIGHT_JS_DIR}/highlight.min.js)
if(NOT EXISTS ${highlight_js})
  message(FATAL_ERROR "highlight.js is missing (${highlight_js}): install libjs-highlight.js (scripts/install-deps.sh)")
endif()
set(codeview_src ${PROJECT_SOURCE_DIR}/resources/codeview)
set(codeview_out ${PROJECT_BINARY_DIR}/resources/codeview)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${highlight_js} ${codeview_src}/CodeView.js ${codeview_src}/applicationCode.html
             ${codeview_src}/application.css)
file(READ ${highlight_js} highlight_source)
file(READ ${codeview_src}/CodeView.js codeview_source)
file(WRITE ${codeview_out}/application.js "${highlight_source}\n${codeview_source}")
configure_file(${codeview_src}/applicationCode.html ${codeview_out}/applicationCode.html COPYONLY)
configure_file(${codeview_src}/application.css ${codeview_out}/application.css COPYONLY)
if(EXISTS /usr/share/doc/libjs-highlight.js/copyright)
  configure_file(/usr/share/doc/libjs-highlight.js/copyright ${codeview_out}/highlight.js-copyright.txt COPYONLY)
  set(codeview_notice ${codeview_out}/highlight.js-copyright.txt)
endif()
qt_add_resources(zarvo_chat "zarvo_codeview" PREFIX "/codeview" BASE ${codeview_out}
    FILES ${codeview_out}/applicationCode.html ${codeview_out}/application.css ${codeview_out}/application.js
          ${codeview_notice})
