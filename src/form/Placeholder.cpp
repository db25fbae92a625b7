// Window.
