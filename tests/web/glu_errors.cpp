// Prints GLU's text for each OpenGL and GLU error code, one "code text" line
// each; the browser tests run it natively and in the browser build's GLU.
#include <GL/glu.h>
#include <cstdio>

int main()
{
    const GLenum codes[] = {0x0000, 0x0500, 0x0501, 0x0502, 0x0503, 0x0504, 0x0505, 0x0506,
                            0x8031, 100900, 100901, 100902, 100903, 100904, 0x0507, 12345};
    for (GLenum code : codes) {
        const GLubyte *text = gluErrorString(code);
        std::printf("%#x %s\n", code, text ? reinterpret_cast<const char *>(text) : "(null)");
    }
    return 0;
}
