<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Artwork</name>
    <message>
        <source>BATCH</source>
        <translation>LOTE</translation>
    </message>
    <message>
        <source>no open batch</source>
        <translation>ningún lote abierto</translation>
    </message>
    <message>
        <source>open batch</source>
        <translation>lote abierto</translation>
    </message>
    <message>
        <source>RESULTS</source>
        <extracomment>Under SAVE on the save button: save the results.</extracomment>
        <translation>RESULTADOS</translation>
    </message>
    <message>
        <source>after login</source>
        <translation>tras iniciar sesión</translation>
    </message>
    <message>
        <source>review and send</source>
        <translation>revisar y enviar</translation>
    </message>
    <message>
        <source>STD</source>
        <extracomment>The control standard&apos;s button (STD as on the particle counter).</extracomment>
        <translation>EST</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>SALIR</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>GUARDAR</translation>
    </message>
    <message>
        <source>ALL RACKS</source>
        <translation>TODAS LAS GRADILLAS</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <extracomment>Sample priorities, as the LIMS orders them.</extracomment>
        <translation>CRÍTICA</translation>
    </message>
    <message>
        <source>RETEST</source>
        <translation>REPETICIÓN</translation>
    </message>
    <message>
        <source>RUSH</source>
        <translation>EXPRÉS</translation>
    </message>
    <message>
        <source>URGENT</source>
        <translation>URGENTE</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ACEPTAR</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SÍ</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>DEL</source>
        <extracomment>Keypad key: delete the last character.</extracomment>
        <translation>SUPR</translation>
    </message>
    <message>
        <source>CAPS</source>
        <extracomment>Keypad key: capital letters on or off.</extracomment>
        <translation>MAYÚS</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>CANCELAR</translation>
    </message>
    <message>
        <source>ALT</source>
        <translation>ALT</translation>
    </message>
    <message>
        <source>SPACE</source>
        <translation>ESPACIO</translation>
    </message>
    <message>
        <source>ENTER</source>
        <translation>INTRO</translation>
    </message>
    <message>
        <source>PARTICLE COUNT</source>
        <translation>RECUENTO DE PARTÍCULAS</translation>
    </message>
    <message>
        <source>BATCH STATION</source>
        <translation>ESTACIÓN DE LOTES</translation>
    </message>
    <message>
        <source>Oil analysis laboratory</source>
        <translation>Laboratorio de análisis de aceite</translation>
    </message>
    <message>
        <source>Touch Login and enter your password</source>
        <translation>Toque Iniciar sesión e introduzca su contraseña</translation>
    </message>
    <message>
        <source>Connecting to the LIMS …</source>
        <translation>Conectando con el LIMS …</translation>
    </message>
</context>
<context>
    <name>Batch</name>
    <message>
        <source>The LIMS refused the change (error %1) without saying why.</source>
        <translation>El LIMS ha rechazado el cambio (error %1) sin indicar el motivo.</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>Error occured during save:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Error al guardar:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>BatchLookup</name>
    <message>
        <source>The LIMS gave no answer when asked for batch %1.</source>
        <translation>El LIMS no ha respondido a la consulta del lote %1.</translation>
    </message>
    <message>
        <source>The LIMS has no batch named %1 for %2.</source>
        <translation>El LIMS no tiene ningún lote llamado %1 para %2.</translation>
    </message>
    <message>
        <source>The LIMS has %1 batches named %2 (ids %3): which one the counter read cannot be told.</source>
        <translation>El LIMS tiene %1 lotes llamados %2 (ID %3): no se puede saber cuál ha leído el contador.</translation>
    </message>
    <message>
        <source>The LIMS gave no answer when asked for the places of batch %1.</source>
        <translation>El LIMS no ha respondido a la consulta de las posiciones del lote %1.</translation>
    </message>
    <message>
        <source>The LIMS refused the places of batch %1: %2</source>
        <translation>El LIMS ha rechazado las posiciones del lote %1: %2</translation>
    </message>
</context>
<context>
    <name>Rack</name>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 no es un número</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 está vacío</translation>
    </message>
    <message>
        <source>unreadable row</source>
        <translation>fila ilegible</translation>
    </message>
    <message>
        <source>Rack %1 could not be loaded: the LIMS answered a row that cannot be read (%2).</source>
        <translation>No se ha podido cargar la gradilla %1: el LIMS ha devuelto una fila que no se puede leer (%2).</translation>
    </message>
</context>
<context>
    <name>RunFile</name>
    <message>
        <source>it has %1 fields instead of 5</source>
        <translation>tiene %1 campos en lugar de 5</translation>
    </message>
    <message>
        <source>its first field is not its position %1</source>
        <translation>su primer campo no es su posición %1</translation>
    </message>
    <message>
        <source>its sample id is empty</source>
        <translation>su ID de muestra está vacío</translation>
    </message>
    <message>
        <source>its sample id holds a character the run file cannot carry</source>
        <translation>su ID de muestra contiene un carácter que el archivo de ejecución no admite</translation>
    </message>
    <message>
        <source>its viscosity codes are not 1,1 / 2,1 / 2,2 / 2,3</source>
        <translation>sus códigos de viscosidad no son 1,1 / 2,1 / 2,2 / 2,3</translation>
    </message>
    <message>
        <source>its volume is not 15, 30, 10, 5 or 3</source>
        <translation>su volumen no es 15, 30, 10, 5 ni 3</translation>
    </message>
    <message>
        <source>The batch has no name: it cannot name a run file.</source>
        <translation>El lote no tiene nombre: no puede dar nombre a un archivo de ejecución.</translation>
    </message>
    <message>
        <source>The batch name &quot;%1&quot; cannot name a run file.</source>
        <translation>El nombre de lote «%1» no puede dar nombre a un archivo de ejecución.</translation>
    </message>
    <message>
        <source>The sample line of position %1 cannot go into the run file: %2.<byte value="xd"/>
<byte value="xd"/>
Open the position and confirm its details again (or delete it), then save again.</source>
        <translation>La línea de muestra de la posición %1 no puede ir al archivo de ejecución: %2.<byte value="xd"/>
<byte value="xd"/>
Abra la posición y confirme de nuevo sus datos (o elimínela) y vuelva a guardar.</translation>
    </message>
</context>
<context>
    <name>TrayCheck</name>
    <message>
        <source>position %1 (column %2, row %3)</source>
        <translation>posición %1 (columna %2, fila %3)</translation>
    </message>
    <message>
        <source>A scan of %1 characters was refused: a label has %2 at most. Nothing was confirmed; scan the vial again.<byte value="xd"/>
<byte value="xd"/>
Read: %3</source>
        <translation>Se ha rechazado un escaneo de %1 caracteres: una etiqueta tiene como máximo %2. No se ha confirmado nada; escanee el vial de nuevo.<byte value="xd"/>
<byte value="xd"/>
Leído: %3</translation>
    </message>
    <message>
        <source>A scan was refused: it holds what no label holds. Nothing was confirmed; check the scanner&apos;s set-up and scan the vial again.<byte value="xd"/>
<byte value="xd"/>
Read: %1</source>
        <translation>Se ha rechazado un escaneo: contiene algo que ninguna etiqueta contiene. No se ha confirmado nada; revise la configuración del escáner y escanee el vial de nuevo.<byte value="xd"/>
<byte value="xd"/>
Leído: %1</translation>
    </message>
    <message>
        <source>%1 more wrong scan while this message was open; the last: %2</source>
        <translation>%1 escaneo erróneo más mientras este mensaje estaba abierto; el último: %2</translation>
    </message>
    <message>
        <source>%1 more wrong scans while this message was open; the last: %2</source>
        <translation>%1 escaneos erróneos más mientras este mensaje estaba abierto; los últimos: %2</translation>
    </message>
    <message>
        <source>Vial %1 is not in this batch. Keep it out of the tray.</source>
        <translation>El vial %1 no está en este lote. Manténgalo fuera de la bandeja.</translation>
    </message>
    <message>
        <source>Vial %1 was scanned twice: it is already confirmed in %2.</source>
        <translation>El vial %1 se ha escaneado dos veces: ya está confirmado en %2.</translation>
    </message>
    <message>
        <source>Vial %1 is out of order: it goes in %2, but position %3 (vial %4) comes first.</source>
        <translation>El vial %1 está fuera de orden: va en la %2, pero la posición %3 (vial %4) va primero.</translation>
    </message>
</context>
<context>
    <name>TrayMap</name>
    <message>
        <source>LOW</source>
        <translation>BAJA</translation>
    </message>
    <message>
        <source>MEDIUM</source>
        <translation>MEDIA</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>ALTA</translation>
    </message>
    <message>
        <source>VERY HIGH</source>
        <translation>MUY ALTA</translation>
    </message>
    <message>
        <source>STANDARD</source>
        <translation>ESTÁNDAR</translation>
    </message>
    <message>
        <source>NON-STD %1 mls</source>
        <translation>NO EST. %1 ml</translation>
    </message>
    <message>
        <source>kept free</source>
        <translation>se deja libre</translation>
    </message>
    <message>
        <source>no sample line</source>
        <translation>sin línea de muestra</translation>
    </message>
    <message>
        <source>CONTROL</source>
        <extracomment>The band that marks the control standard&apos;s place; the legend names it too.</extracomment>
        <translation>CONTROL</translation>
    </message>
    <message>
        <source>Tray map  %1</source>
        <translation>Mapa de bandeja  %1</translation>
    </message>
    <message>
        <source>Batch id %1</source>
        <translation>ID de lote %1</translation>
    </message>
    <message>
        <source>Made %1     Technician: %2</source>
        <translation>Creado %1     Técnico: %2</translation>
    </message>
    <message>
        <source>%1 sample</source>
        <translation>%1 muestra</translation>
    </message>
    <message>
        <source>%1 samples</source>
        <translation>%1 muestras</translation>
    </message>
    <message>
        <source>%1 control standard</source>
        <translation>%1 estándar de control</translation>
    </message>
    <message>
        <source>%1 control standards</source>
        <translation>%1 estándares de control</translation>
    </message>
    <message>
        <source>Instrument PC002     %1, %2</source>
        <translation>Instrumento PC002     %1, %2</translation>
    </message>
    <message>
        <source>Tick a place&apos;s box once its vial is checked in the tray. CONTROL marks the control standard. Positions 1 and 2 stay free.</source>
        <translation>Marque la casilla de una posición cuando su vial esté comprobado en la bandeja. CONTROL marca el estándar de control. Las posiciones 1 y 2 quedan libres.</translation>
    </message>
    <message>
        <source>Checked by: ______________________     Signature: ______________________     Date and time: ________________</source>
        <translation>Comprobado por: ______________________     Firma: ______________________     Fecha y hora: ________________</translation>
    </message>
    <message>
        <source>Tray map %1</source>
        <translation>Mapa de bandeja %1</translation>
    </message>
    <message>
        <source>The batch has no name: it cannot name the tray map.</source>
        <translation>El lote no tiene nombre: no puede dar nombre al mapa de bandeja.</translation>
    </message>
    <message>
        <source>The batch name &quot;%1&quot; cannot name a file.</source>
        <translation>El nombre de lote «%1» no puede dar nombre a un archivo.</translation>
    </message>
</context>
<context>
    <name>TrayMapPrint</name>
    <message>
        <source>The tray map is saved beside the run file:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>El mapa de bandeja se ha guardado junto al archivo de ejecución:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The tray map could not be saved: the run file&apos;s folder does not exist.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>No se ha podido guardar el mapa de bandeja: la carpeta del archivo de ejecución no existe.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The tray map could not be saved: %1<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>No se ha podido guardar el mapa de bandeja: %1<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It went to the printer %1 as job %2.</source>
        <translation>Se ha enviado a la impresora %1 como trabajo %2.</translation>
    </message>
    <message>
        <source>The printer %1 is paused: the tray map waits in its queue as job %2.</source>
        <translation>La impresora %1 está en pausa: el mapa de bandeja espera en su cola como trabajo %2.</translation>
    </message>
    <message>
        <source>The printer %1 takes no jobs now: the tray map was not printed.</source>
        <translation>La impresora %1 no acepta trabajos ahora: el mapa de bandeja no se ha impreso.</translation>
    </message>
    <message>
        <source>The printer %1 is not set up any more: the tray map was not printed.</source>
        <translation>La impresora %1 ya no está configurada: el mapa de bandeja no se ha impreso.</translation>
    </message>
    <message>
        <source>The print service does not answer: the tray map was not printed.</source>
        <translation>El servicio de impresión no responde: el mapa de bandeja no se ha impreso.</translation>
    </message>
    <message>
        <source>The printer %1 did not take the tray map (%2): it was not printed.</source>
        <translation>La impresora %1 no ha aceptado el mapa de bandeja (%2): no se ha impreso.</translation>
    </message>
    <message>
        <source>The print service of this computer does not answer: print the file from another one.</source>
        <translation>El servicio de impresión de este ordenador no responde: imprima el archivo desde otro.</translation>
    </message>
    <message>
        <source>The print service of this computer did not list its printers (%1): print the file from another one.</source>
        <translation>El servicio de impresión de este ordenador no ha mostrado sus impresoras (%1): imprima el archivo desde otro.</translation>
    </message>
    <message>
        <source>No printer is set up on this computer: print the file from another one.</source>
        <translation>No hay ninguna impresora configurada en este ordenador: imprima el archivo desde otro.</translation>
    </message>
    <message>
        <source>Print the tray map</source>
        <translation>Imprimir el mapa de bandeja</translation>
    </message>
</context>
<context>
    <name>pcb::Gateway</name>
    <message>
        <source>Error[%1]</source>
        <extracomment>Heads a message of the LIMS; %1 is its number.</extracomment>
        <translation>Error[%1]</translation>
    </message>
    <message>
        <source>The LIMS database cannot be reached through the data source %1. Nothing was read or saved. Every further action tries again.</source>
        <translation>No se puede acceder a la base de datos del LIMS a través del origen de datos %1. No se ha leído ni guardado nada. Cada acción siguiente lo vuelve a intentar.</translation>
    </message>
    <message>
        <source>The station is stopping; not sent.</source>
        <translation>La estación se está cerrando; no se ha enviado.</translation>
    </message>
    <message>
        <source>The LIMS did not answer; the station stopped waiting after %1 s.</source>
        <translation>El LIMS no ha respondido; la estación dejó de esperar tras %1 s.</translation>
    </message>
</context>
<context>
    <name>pcb::StationSettings</name>
    <message>
        <source>text follows its closing quote</source>
        <translation>hay texto después de las comillas de cierre</translation>
    </message>
    <message>
        <source>its opening quote is never closed</source>
        <translation>las comillas de apertura no se cierran nunca</translation>
    </message>
    <message>
        <source>[database] connect_timeout is not a whole number of seconds from 1 to 3600; the station waits 300 s for a connection.</source>
        <translation>[database] connect_timeout no es un número entero de segundos de 1 a 3600; la estación espera 300 s a una conexión.</translation>
    </message>
    <message>
        <source>[database] connection_reuse_seconds is not a whole number of seconds; a connection serves the next statement for %1 s.</source>
        <translation>[database] connection_reuse_seconds no es un número entero de segundos; una conexión sirve a la siguiente instrucción durante %1 s.</translation>
    </message>
    <message>
        <source>[station] idle_lock_seconds is not a whole number of seconds; the idle lock stays off.</source>
        <translation>[station] idle_lock_seconds no es un número entero de segundos; el bloqueo por inactividad queda desactivado.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>El archivo no existe.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1. Nothing in it was used.</source>
        <translation>No se puede leer el archivo: %1. No se ha usado nada de él.</translation>
    </message>
    <message>
        <source>It is not a plain file. Nothing in it was used.</source>
        <translation>No es un archivo normal. No se ha usado nada de él.</translation>
    </message>
    <message>
        <source>The file is larger than %1 KiB: it cannot be a settings file. Nothing in it was used.</source>
        <translation>El archivo ocupa más de %1 KiB: no puede ser un archivo de configuración. No se ha usado nada de él.</translation>
    </message>
    <message>
        <source>The file is not a text file (it holds bytes that are not UTF-8 text). Nothing in it was used.</source>
        <translation>El archivo no es un archivo de texto (contiene bytes que no son texto UTF-8). No se ha usado nada de él.</translation>
    </message>
    <message>
        <source>[%1] (line %2) is not a section the station knows; the settings under it were ignored.</source>
        <translation>[%1] (línea %2) no es una sección que la estación conozca; se han ignorado los ajustes que contiene.</translation>
    </message>
    <message>
        <source>The section of line %1 is not a section the station knows; the settings under it were ignored.</source>
        <translation>La sección de la línea %1 no es una sección que la estación conozca; se han ignorado los ajustes que contiene.</translation>
    </message>
    <message>
        <source>Line %1 is not a [section] name; the settings under it were ignored.</source>
        <translation>La línea %1 no es un nombre de [sección]; se han ignorado los ajustes que contiene.</translation>
    </message>
    <message>
        <source>Line %1 is not a setting (key = value), a [section] or a comment; it was ignored.</source>
        <translation>La línea %1 no es un ajuste (clave = valor), ni una [sección] ni un comentario; se ha ignorado.</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>La línea %1</translation>
    </message>
    <message>
        <source>%1 (line %2)</source>
        <extracomment>%1 a setting&apos;s name, %2 its line number in the settings file.</extracomment>
        <translation>%1 (línea %2)</translation>
    </message>
    <message>
        <source>%1 stands before any [section]: it is not a setting the station knows; it was ignored.</source>
        <translation>%1 está antes de cualquier [sección]: no es un ajuste que la estación conozca; se ha ignorado.</translation>
    </message>
    <message>
        <source>%1 is not a setting the station knows; it was ignored.</source>
        <translation>%1 no es un ajuste que la estación conozca; se ha ignorado.</translation>
    </message>
    <message>
        <source> A connection string belongs in [database] as connection_string = DSN=…</source>
        <translation> Una cadena de conexión va en [database] como connection_string = DSN=…</translation>
    </message>
    <message>
        <source>%1 (line %2) cannot be read whole: %3. It was not used.</source>
        <translation>%1 (línea %2) no se puede leer entera: %3. No se ha usado.</translation>
    </message>
    <message>
        <source>%1 is given twice (lines %2 and %3); line %3 is used.</source>
        <translation>%1 aparece dos veces (líneas %2 y %3); se usa la línea %3.</translation>
    </message>
    <message>
        <source>[results] %1 %2</source>
        <extracomment>%1 a setting&apos;s name, %2 what is wrong with its value.</extracomment>
        <translation>[results] %1 %2</translation>
    </message>
    <message>
        <source>is not a file name pattern; *.csv is used.</source>
        <translation>no es un patrón de nombre de archivo; se usa *.csv.</translation>
    </message>
    <message>
        <source>is neither utf-8 nor ansi; utf-8 is used.</source>
        <translation>no es ni utf-8 ni ansi; se usa utf-8.</translation>
    </message>
    <message>
        <source>is not one of , ; tab; the default , is used.</source>
        <translation>no es ninguno de , ; tab; se usa el valor por defecto ,.</translation>
    </message>
    <message>
        <source>is neither . nor ,; the default . is used.</source>
        <translation>no es ni . ni ,; se usa el valor por defecto ..</translation>
    </message>
    <message>
        <source>is not a whole number from 0 to 1000; 0 is used.</source>
        <translation>no es un número entero de 0 a 1000; se usa 0.</translation>
    </message>
    <message>
        <source>is empty; the default &apos;%1&apos; is used.</source>
        <translation>está vacío; se usa el valor por defecto &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>is neither mL nor 100mL; mL is used.</source>
        <translation>no es ni mL ni 100mL; se usa mL.</translation>
    </message>
    <message>
        <source>is neither cumulative nor differential; cumulative is used.</source>
        <translation>no es ni cumulative ni differential; se usa cumulative.</translation>
    </message>
    <message>
        <source>is neither yes nor no; no is used.</source>
        <translation>no es ni yes ni no; se usa no.</translation>
    </message>
    <message>
        <source>is not a factor from 1 to 100 (with a &apos;.&apos; for decimals); 1.5 is used.</source>
        <translation>no es un factor de 1 a 100 (con &apos;.&apos; para los decimales); se usa 1.5.</translation>
    </message>
    <message>
        <source>is not a code of three scale numbers 0 to 28 like 17/15/12; 17/15/12 is used.</source>
        <translation>no es un código de tres números de escala de 0 a 28 como 17/15/12; se usa 17/15/12.</translation>
    </message>
    <message>
        <source>is not a whole number of scale steps from 0 to 28; 1 is used.</source>
        <translation>no es un número entero de escalones de escala de 0 a 28; se usa 1.</translation>
    </message>
    <message>
        <source>[results] %1 and %2 name the same header; the default columns are used.</source>
        <translation>[results] %1 y %2 nombran el mismo encabezado; se usan las columnas por defecto.</translation>
    </message>
    <message>
        <source>The LIMS login is not configured: [database] connection_string is missing or empty. No statement can reach the LIMS until it is set.</source>
        <translation>El inicio de sesión en el LIMS no está configurado: falta [database] connection_string o está vacío. Ninguna instrucción puede llegar al LIMS hasta que se defina.</translation>
    </message>
    <message>
        <source>The file holds the LIMS password and every user of this computer can read it (mode %1). Let only the station&apos;s user read it (chmod 600, or 640 with the station&apos;s group).</source>
        <translation>El archivo contiene la contraseña del LIMS y cualquier usuario de este equipo puede leerlo (modo %1). Permita que solo el usuario de la estación lo lea (chmod 600, o 640 con el grupo de la estación).</translation>
    </message>
    <message>
        <source>Every user of this computer can change the file (mode %1): anyone could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner change it (chmod go-w).</source>
        <translation>Cualquier usuario de este equipo puede modificar el archivo (modo %1): cualquiera podría dirigir la estación a un servidor propio y recoger las contraseñas de los técnicos. Permita que solo su propietario lo modifique (chmod go-w).</translation>
    </message>
    <message>
        <source>Every member of the file&apos;s group can change it (mode %1): they could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner change it (chmod g-w).</source>
        <translation>Cualquier miembro del grupo del archivo puede modificarlo (modo %1): podrían dirigir la estación a un servidor propio y recoger las contraseñas de los técnicos. Permita que solo su propietario lo modifique (chmod g-w).</translation>
    </message>
    <message>
        <source>Every user of this computer can replace the file: its folder %1 can be written by all (mode %2) and has no sticky bit. Anyone could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner write the folder (chmod o-w).</source>
        <translation>Cualquier usuario de este equipo puede sustituir el archivo: su carpeta %1 admite escritura de todos (modo %2) y no tiene sticky bit. Cualquiera podría dirigir la estación a un servidor propio y recoger las contraseñas de los técnicos. Permita que solo su propietario escriba en la carpeta (chmod o-w).</translation>
    </message>
    <message>
        <source>… and %1 more problems of the file&apos;s lines, every one in the station log.</source>
        <translation>… y %1 problemas más en las líneas del archivo, todos en el registro de la estación.</translation>
    </message>
    <message>
        <source>Settings file %1:</source>
        <extracomment>The head of the start-up alert; %1 is the settings file&apos;s path.</extracomment>
        <translation>Archivo de configuración %1:</translation>
    </message>
    <message>
        <source>[station] language is not a language code such as de or es; the station speaks English.</source>
        <translation>[station] language no es un código de idioma como de o es; la estación habla inglés.</translation>
    </message>
</context>
<context>
    <name>pcb::TestAction</name>
    <message>
        <source>Remove: cancel the test</source>
        <translation>Retirar: anular el ensayo</translation>
    </message>
    <message>
        <source>Hold the test</source>
        <translation>Retener el ensayo</translation>
    </message>
</context>
<context>
    <name>pcb::TrayReview</name>
    <message>
        <source>No results folder is set: the [results] folder key of the station settings file names the folder the counter writes to.</source>
        <translation>No hay carpeta de resultados configurada: la clave folder de la sección [results] del archivo de configuración de la estación indica la carpeta en la que escribe el contador.</translation>
    </message>
    <message>
        <source>The results folder %1 cannot be read.</source>
        <translation>No se puede leer la carpeta de resultados %1.</translation>
    </message>
</context>
<context>
    <name>pcb::keys</name>
    <message>
        <source>Delete</source>
        <translation>Suprimir</translation>
    </message>
    <message>
        <source>Caps lock</source>
        <translation>Bloqueo de mayúsculas</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>What a screen reader says for the key that closes the keyboard without the input.</extracomment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espacio</translation>
    </message>
    <message>
        <source>Enter</source>
        <extracomment>What a screen reader says for the key that takes the input.</extracomment>
        <translation>Intro</translation>
    </message>
    <message>
        <source>Key grave accent</source>
        <translation>Tecla acento grave</translation>
    </message>
    <message>
        <source>Key apostrophe</source>
        <translation>Tecla apóstrofo</translation>
    </message>
    <message>
        <source>Key comma</source>
        <translation>Tecla coma</translation>
    </message>
    <message>
        <source>Key period</source>
        <translation>Tecla punto</translation>
    </message>
    <message>
        <source>Key minus</source>
        <translation>Tecla menos</translation>
    </message>
    <message>
        <source>Key colon</source>
        <translation>Tecla dos puntos</translation>
    </message>
    <message>
        <source>Key question mark</source>
        <translation>Tecla signo de interrogación</translation>
    </message>
    <message>
        <source>Key plus</source>
        <translation>Tecla más</translation>
    </message>
    <message>
        <source>Key open bracket</source>
        <translation>Tecla abrir paréntesis</translation>
    </message>
    <message>
        <source>Key close bracket</source>
        <translation>Tecla cerrar paréntesis</translation>
    </message>
    <message>
        <source>Key at sign</source>
        <translation>Tecla arroba</translation>
    </message>
    <message>
        <source>Key %1</source>
        <extracomment>What a screen reader says for a letter or digit key; %1 is the key&apos;s character.</extracomment>
        <translation>Tecla %1</translation>
    </message>
</context>
<context>
    <name>pcb::results::Flag</name>
    <message>
        <source>Low count</source>
        <translation>Recuento bajo</translation>
    </message>
    <message>
        <source>Repeats disagree</source>
        <translation>Repeticiones discrepantes</translation>
    </message>
    <message>
        <source>Jump against history</source>
        <translation>Salto respecto al historial</translation>
    </message>
    <message>
        <source>Not in batch</source>
        <translation>No está en el lote</translation>
    </message>
    <message>
        <source>No result</source>
        <translation>Sin resultado</translation>
    </message>
    <message>
        <source>Wrong position</source>
        <translation>Posición incorrecta</translation>
    </message>
    <message>
        <source>Bad lines</source>
        <translation>Líneas erróneas</translation>
    </message>
    <message>
        <source>No accepted repeat</source>
        <translation>Ninguna repetición aceptada</translation>
    </message>
    <message>
        <source>Outside certified code</source>
        <translation>Fuera del código certificado</translation>
    </message>
</context>
<context>
    <name>pcb::results::ResultFile</name>
    <message>
        <source>line %1: %2</source>
        <extracomment>a bad line of a result file; %1 its number, %2 what is wrong with it</extracomment>
        <translation>línea %1: %2</translation>
    </message>
    <message>
        <source>The result file is refused: %1.</source>
        <translation>Se rechaza el archivo de resultados: %1.</translation>
    </message>
    <message>
        <source>The result file %1 is refused: %2.</source>
        <extracomment>%1 the file&apos;s name, %2 why it is refused</extracomment>
        <translation>Se rechaza el archivo de resultados %1: %2.</translation>
    </message>
    <message>
        <source>lacks the columns %1 of the station&apos;s result profile</source>
        <extracomment>follows &quot;its header line (line N)&quot;; %1 the column names, quoted</extracomment>
        <translation>le faltan las columnas %1 del perfil de resultados de la estación</translation>
    </message>
    <message>
        <source>lacks the column %1 of the station&apos;s result profile</source>
        <translation>le falta la columna %1 del perfil de resultados de la estación</translation>
    </message>
    <message>
        <source>names the column %1 twice</source>
        <extracomment>follows &quot;its header line (line N)&quot;</extracomment>
        <translation>nombra dos veces la columna %1</translation>
    </message>
    <message>
        <source>a quoted field is not closed, or text follows its closing quote</source>
        <translation>un campo entre comillas no está cerrado, o sigue texto tras las comillas de cierre</translation>
    </message>
    <message>
        <source>it has %1 field, the header line %2</source>
        <extracomment>a data line of a result file; %1 and %2 numbers of fields</extracomment>
        <translation>tiene %1 campo, la línea de encabezado %2</translation>
    </message>
    <message>
        <source>it has %1 fields, the header line %2</source>
        <translation>tiene %1 campos, la línea de encabezado %2</translation>
    </message>
    <message>
        <source>the sample id is empty</source>
        <translation>el ID de muestra está vacío</translation>
    </message>
    <message>
        <source>the position %1 is not a tray position</source>
        <translation>la posición %1 no es una posición de la bandeja</translation>
    </message>
    <message>
        <source>the repeat %1 is not a repeat number</source>
        <translation>la repetición %1 no es un número de repetición</translation>
    </message>
    <message>
        <source>the volume %1 is not a volume of more than 0 mL</source>
        <translation>el volumen %1 no es un volumen mayor que 0 mL</translation>
    </message>
    <message>
        <source>the %1 count %2 is not a number</source>
        <extracomment>%1 the count&apos;s column name, %2 what the file holds, quoted</extracomment>
        <translation>el recuento %1 %2 no es un número</translation>
    </message>
    <message>
        <source>the %1 count %2 is negative</source>
        <extracomment>%1 the count&apos;s column name, %2 the count</extracomment>
        <translation>el recuento %1 %2 es negativo</translation>
    </message>
    <message>
        <source>the %1 count %2 is larger than the %3 count %4: a cumulative count cannot grow with the size</source>
        <extracomment>%1 and %3 the counts&apos; column names, %2 and %4 the counts</extracomment>
        <translation>el recuento %1 %2 es mayor que el recuento %3 %4: un recuento acumulado no puede crecer con el tamaño</translation>
    </message>
    <message>
        <source>it is not a text file: it holds a byte %1 at offset %2, which no result file has</source>
        <translation>no es un archivo de texto: contiene un byte %1 en el desplazamiento %2, que ningún archivo de resultados tiene</translation>
    </message>
    <message>
        <source>it is not text in UTF-8, the encoding of the station&apos;s result profile (a file in the counter&apos;s ANSI code page needs encoding = ansi)</source>
        <extracomment>&quot;encoding = ansi&quot; is a line of the settings file: keep it as it is</extracomment>
        <translation>no es texto en UTF-8, la codificación del perfil de resultados de la estación (un archivo en la página de códigos ANSI del contador necesita encoding = ansi)</translation>
    </message>
    <message>
        <source>it is UTF-8 text (it starts with UTF-8&apos;s byte-order mark), not text in the ANSI code page of the station&apos;s result profile (encoding = utf-8 reads it)</source>
        <extracomment>&quot;encoding = utf-8&quot; is a line of the settings file: keep it as it is</extracomment>
        <translation>es texto UTF-8 (empieza con la marca de orden de bytes de UTF-8), no texto en la página de códigos ANSI del perfil de resultados de la estación (encoding = utf-8 lo lee)</translation>
    </message>
    <message>
        <source>it is not text in the ANSI code page (Windows-1252) of the station&apos;s result profile: it holds bytes the code page leaves unassigned</source>
        <translation>no es texto en la página de códigos ANSI (Windows-1252) del perfil de resultados de la estación: contiene bytes que la página de códigos no asigna</translation>
    </message>
    <message>
        <source>it has no header line (line %1 after %2 line(s) skipped by the profile)</source>
        <translation>no tiene línea de encabezado (línea %1 tras %2 línea(s) omitida(s) por el perfil)</translation>
    </message>
    <message>
        <source>has a quoted name that is not closed</source>
        <extracomment>follows &quot;its header line (line N)&quot;</extracomment>
        <translation>tiene un nombre entre comillas que no está cerrado</translation>
    </message>
    <message>
        <source>its header line (line %1) %2</source>
        <extracomment>%2 what is wrong with it (&quot;lacks the column ...&quot;)</extracomment>
        <translation>su línea de encabezado (línea %1) %2</translation>
    </message>
    <message>
        <source>sample %1 at position %2 appears again after other samples (its first line is line %3): which lines are its own cannot be told</source>
        <translation>la muestra %1 en la posición %2 aparece de nuevo tras otras muestras (su primera línea es la línea %3): no se puede saber qué líneas son suyas</translation>
    </message>
    <message>
        <source>repeat %1 of this vial is given twice (also on line %2)</source>
        <translation>la repetición %1 de este vial figura dos veces (también en la línea %2)</translation>
    </message>
    <message>
        <source>it is a symbolic link; result files are read only as plain files</source>
        <translation>es un enlace simbólico; los archivos de resultados solo se leen como archivos normales</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <extracomment>%1 the system&apos;s reason</extracomment>
        <translation>no se puede abrir: %1</translation>
    </message>
    <message>
        <source>it is not a plain file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>it is larger than %1 MB; no result file is that large</source>
        <translation>ocupa más de %1 MB; ningún archivo de resultados es tan grande</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <extracomment>%1 the system&apos;s reason</extracomment>
        <translation>no se puede leer: %1</translation>
    </message>
</context>
<context>
    <name>pcb::review</name>
    <message>
        <source>Control standard %1 is within its certified code %2</source>
        <translation>El estándar de control %1 está dentro de su código certificado %2</translation>
    </message>
    <message>
        <source>No sample can be sent: the control standard %1 is outside its certified code %2</source>
        <translation>No se puede enviar ninguna muestra: el estándar de control %1 está fuera de su código certificado %2</translation>
    </message>
    <message>
        <source>No sample can be sent: the control standard has no result</source>
        <translation>No se puede enviar ninguna muestra: el estándar de control no tiene resultado</translation>
    </message>
    <message>
        <source>No sample can be sent: the batch holds no control standard</source>
        <translation>No se puede enviar ninguna muestra: el lote no contiene estándar de control</translation>
    </message>
    <message>
        <source>To review</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Por revisar</translation>
    </message>
    <message>
        <source>To send</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Por enviar</translation>
    </message>
    <message>
        <source>Sending</source>
        <extracomment>the state of a result row: the send is on its way</extracomment>
        <translation>Enviando</translation>
    </message>
    <message>
        <source>Sent</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Enviado</translation>
    </message>
    <message>
        <source>Refused</source>
        <extracomment>the state of a result row; %1 is the LIMS&apos;s own status word, shown as it came</extracomment>
        <translation>Rechazado</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Rechazado: %1</translation>
    </message>
    <message>
        <source>Unconfirmed: no answer</source>
        <translation>Sin confirmar: sin respuesta</translation>
    </message>
    <message>
        <source>LIMS awaits no count</source>
        <translation>El LIMS no espera recuento</translation>
    </message>
    <message>
        <source>Retest ordered</source>
        <translation>Reensayo solicitado</translation>
    </message>
    <message>
        <source>Removed</source>
        <extracomment>the state of a result row; %1 is the LIMS&apos;s own status word</extracomment>
        <translation>Retirado</translation>
    </message>
    <message>
        <source>Removed (%1)</source>
        <translation>Retirado (%1)</translation>
    </message>
    <message>
        <source>Not sent</source>
        <extracomment>the state of a result row: the control standard or a vial that cannot be sent</extracomment>
        <translation>No enviado</translation>
    </message>
</context>
<context>
    <name>pcb::ui::CountsTable</name>
    <message>
        <source>Repeat (mL)</source>
        <extracomment>the column of a vial&apos;s repeats, each with its volume in mL</extracomment>
        <translation>Repetición (mL)</translation>
    </message>
    <message>
        <source>%1 (%2) discarded</source>
        <translation>%1 (%2) descartada</translation>
    </message>
    <message>
        <source>per mL</source>
        <extracomment>the row of the counts per mL that would be sent</extracomment>
        <translation>por mL</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Alert</name>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_AlertYesNo</name>
    <message>
        <source>Question</source>
        <translation>Pregunta</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Batch_PC</name>
    <message>
        <source>Instrument batch</source>
        <translation>Lote del instrumento</translation>
    </message>
    <message>
        <source>Append</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>Guardar en archivo</translation>
    </message>
    <message>
        <source>Sample ID</source>
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>Tray positions</source>
        <translation>Posiciones de la bandeja</translation>
    </message>
    <message>
        <source>Tray position %1</source>
        <translation>Posición de bandeja %1</translation>
    </message>
    <message>
        <source>Tray map</source>
        <translation>Mapa de bandeja</translation>
    </message>
    <message>
        <source>Check tray</source>
        <translation>Comprobar bandeja</translation>
    </message>
    <message>
        <source>In place order</source>
        <translation>En orden de posición</translation>
    </message>
    <message>
        <source>Scan order</source>
        <translation>Orden de escaneo</translation>
    </message>
    <message>
        <source>Invalid rack position number (%1)</source>
        <translation>Número de posición de gradilla no válido (%1)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>The LIMS has answered: vial %1 is placed in %2.</source>
        <translation>El LIMS ha respondido: el vial %1 está colocado en la %2.</translation>
    </message>
    <message>
        <source>Waiting for the LIMS: it has not said yet whether vial %1 went into %2. The place shows the answer as soon as the LIMS gives it.</source>
        <translation>Esperando al LIMS: aún no ha indicado si el vial %1 entró en la %2. La posición muestra la respuesta en cuanto el LIMS la dé.</translation>
    </message>
    <message>
        <source>This batch is full: every place of the tray holds a vial.<byte value="xd"/>
<byte value="xd"/>
Close this window, save the batch to file (the batch button, then &quot;Save to File&quot;) and place the vial again: it goes into a new batch.</source>
        <translation>Este lote está lleno: todas las posiciones de la bandeja tienen un vial.<byte value="xd"/>
<byte value="xd"/>
Cierre esta ventana, guarde el lote en archivo (el botón de lote y luego «Guardar en archivo») y vuelva a colocar el vial: irá a un lote nuevo.</translation>
    </message>
    <message>
        <source>%1 of the %2 filled places is not confirmed by a scan. Save to File anyway?</source>
        <translation>%1 de las %2 posiciones ocupadas no está confirmada por un escaneo. ¿Guardar en archivo de todos modos?</translation>
    </message>
    <message>
        <source>%1 of the %2 filled places are not confirmed by a scan. Save to File anyway?</source>
        <translation>%1 de las %2 posiciones ocupadas no están confirmadas por un escaneo. ¿Guardar en archivo de todos modos?</translation>
    </message>
    <message>
        <source>folder does not exist!</source>
        <translation>¡La carpeta no existe!</translation>
    </message>
    <message>
        <source>Nothing was written; the batch stays open.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>No se ha escrito nada; el lote sigue abierto.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The run file could not be written. The batch stays open.<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>No se ha podido escribir el archivo de ejecución. El lote sigue abierto.<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The batch stays open: press &quot;Save to File&quot; again. The run file was written, but the LIMS did not confirm that the batch is closed.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>El lote sigue abierto: pulse de nuevo «Guardar en archivo». El archivo de ejecución se ha escrito, pero el LIMS no ha confirmado que el lote esté cerrado.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Start the check again? The %1 confirmed places are cleared.</source>
        <translation>¿Empezar de nuevo la comprobación? Se borran las %1 posiciones confirmadas.</translation>
    </message>
    <message>
        <source>key %1</source>
        <translation>tecla %1</translation>
    </message>
    <message>
        <source>Restart check</source>
        <translation>Reiniciar comprobación</translation>
    </message>
    <message>
        <source>In any order</source>
        <translation>En cualquier orden</translation>
    </message>
    <message>
        <source>Confirmed
%1 of %2</source>
        <translation>Confirmadas
%1 de %2</translation>
    </message>
    <message>
        <source>Vial %1: %2</source>
        <translation>Vial %1: %2</translation>
    </message>
    <message>
        <source>Scan each vial as it goes into the tray</source>
        <translation>Escanee cada vial al colocarlo en la bandeja</translation>
    </message>
    <message>
        <source>All %1 filled places are confirmed</source>
        <translation>Las %1 posiciones ocupadas están confirmadas</translation>
    </message>
    <message>
        <source>Next: position %1 (vial %2)</source>
        <translation>Siguiente: posición %1 (vial %2)</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Dil_Details</name>
    <message>
        <source>Dilution details</source>
        <translation>Datos de dilución</translation>
    </message>
    <message>
        <source>Viscosity</source>
        <translation>Viscosidad</translation>
    </message>
    <message>
        <source>Dilution</source>
        <translation>Dilución</translation>
    </message>
    <message>
        <source>Actual KV40C: </source>
        <translation>KV40C real: </translation>
    </message>
    <message>
        <source>Baseline KV40C: </source>
        <translation>KV40C base: </translation>
    </message>
    <message>
        <source>LOW</source>
        <translation>BAJA</translation>
    </message>
    <message>
        <source>MEDIUM</source>
        <translation>MEDIA</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>ALTA</translation>
    </message>
    <message>
        <source>VERY HIGH</source>
        <translation>MUY ALTA</translation>
    </message>
    <message>
        <source>STANDARD</source>
        <translation>ESTÁNDAR</translation>
    </message>
    <message>
        <source>NON-STANDARD</source>
        <translation>NO ESTÁNDAR</translation>
    </message>
    <message>
        <source>%1 mls</source>
        <extracomment>A volume in millilitres on its button.</extracomment>
        <translation>%1 ml</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ACEPTAR</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>CANCELAR</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>ELIMINAR</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Header</name>
    <message>
        <source>PARTICLE COUNT BATCH</source>
        <translation>LOTES DE RECUENTO DE PARTÍCULAS</translation>
    </message>
    <message>
        <source>BATCH</source>
        <translation>LOTES</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Estación</translation>
    </message>
    <message>
        <source>Lock station</source>
        <translation>Bloquear la estación</translation>
    </message>
    <message>
        <source>Technician (touch to lock the station)</source>
        <translation>Técnico (tocar para bloquear la estación)</translation>
    </message>
    <message>
        <source>Work instruction</source>
        <translation>Instrucción de trabajo</translation>
    </message>
    <message>
        <source>%1 STATION %2</source>
        <extracomment>The header&apos;s title: %1 the station&apos;s kind (&quot;PARTICLE COUNT BATCH&quot;), %2 the test group in brackets (&quot;[ PrtCount ]&quot;) or nothing.</extracomment>
        <translation>ESTACIÓN DE %1 %2</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_KeyInput</name>
    <message>
        <source>Keyboard</source>
        <translation>Teclado</translation>
    </message>
    <message>
        <source>CAPS off</source>
        <translation>MAYÚS no</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <source>CAPS Off</source>
        <translation>MAYÚS no</translation>
    </message>
    <message>
        <source>CAPS On</source>
        <translation>MAYÚS sí</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Login</name>
    <message>
        <source>Login</source>
        <extracomment>The button that asks for the password (Anmelden).</extracomment>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>The button that ends the program.</extracomment>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Introduzca la contraseña</translation>
    </message>
    <message>
        <source>Invalid login provided, please try again.</source>
        <translation>Inicio de sesión no válido, inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The LIMS could not check the password. Try again when the LIMS answers.</source>
        <translation>El LIMS no ha podido comprobar la contraseña. Inténtelo de nuevo cuando el LIMS responda.</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Print</name>
    <message>
        <source>default</source>
        <extracomment>Said of the printer the print service takes when none is named.</extracomment>
        <translation>predeterminada</translation>
    </message>
    <message>
        <source>takes no jobs now</source>
        <translation>no acepta trabajos ahora</translation>
    </message>
    <message>
        <source>paused: jobs wait</source>
        <translation>en pausa: los trabajos esperan</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Printer %1</source>
        <translation>Impresora %1</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copias</translation>
    </message>
    <message>
        <source>One copy fewer</source>
        <translation>Una copia menos</translation>
    </message>
    <message>
        <source>One copy more</source>
        <translation>Una copia más</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Rack</name>
    <message>
        <source>Position %1</source>
        <translation>Posición %1</translation>
    </message>
    <message>
        <source>Previous rack</source>
        <translation>Gradilla anterior</translation>
    </message>
    <message>
        <source>Next rack</source>
        <translation>Gradilla siguiente</translation>
    </message>
    <message>
        <source>Find rack</source>
        <translation>Buscar gradilla</translation>
    </message>
    <message>
        <source>Find all outstanding racks</source>
        <translation>Buscar todas las gradillas pendientes</translation>
    </message>
    <message>
        <source>Find racks containing retests</source>
        <translation>Buscar gradillas con repeticiones</translation>
    </message>
    <message>
        <source>Find racks containing rush samples</source>
        <translation>Buscar gradillas con muestras prioritarias</translation>
    </message>
    <message>
        <source>Find racks containing urgent (samples older than 48hours) samples</source>
        <translation>Buscar gradillas con muestras urgentes (de más de 48 horas)</translation>
    </message>
    <message>
        <source>Find racks containing critical (samples that have a severe result) samples</source>
        <translation>Buscar gradillas con muestras críticas (con un resultado grave)</translation>
    </message>
    <message>
        <source>Save results</source>
        <translation>Guardar resultados</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Exit the program</source>
        <translation>Salir del programa</translation>
    </message>
    <message>
        <source>The status picture %1 cannot be read.</source>
        <translation>No se puede leer la imagen de estado %1.</translation>
    </message>
    <message>
        <source>RETRIEVING RACK INFORMATION</source>
        <translation>OBTENIENDO DATOS DE LA GRADILLA</translation>
    </message>
    <message>
        <source>No records found!</source>
        <translation>¡No se han encontrado registros!</translation>
    </message>
    <message>
        <source>RETRIEVING SCREEN IMAGES</source>
        <translation>OBTENIENDO IMÁGENES DE CRIBADO</translation>
    </message>
    <message>
        <source>RETRIEVING SAMPLE TESTING DETAILS</source>
        <translation>OBTENIENDO DATOS DE ENSAYO DE LA MUESTRA</translation>
    </message>
    <message>
        <source>SAVE EDITED RESULTS?</source>
        <translation>¿GUARDAR LOS RESULTADOS EDITADOS?</translation>
    </message>
    <message>
        <source>One or more records have been modified.  Do you want to save the results?</source>
        <translation>Se han modificado uno o más registros.  ¿Desea guardar los resultados?</translation>
    </message>
    <message>
        <source>SAVING RESULTS</source>
        <translation>GUARDANDO RESULTADOS</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_ResultFiles</name>
    <message>
        <source>%1   %2   cannot be read</source>
        <extracomment>a result file&apos;s row in the list; %1 the batch name, %2 the file&apos;s time</extracomment>
        <translation>%1   %2   no se puede leer</translation>
    </message>
    <message>
        <source>%1   %2   %3 vials · %4 sent</source>
        <extracomment>a result file&apos;s row in the list; %1 the batch name, %2 the file&apos;s time, %3 and %4 counts</extracomment>
        <translation>%1   %2   %3 viales · %4 enviados</translation>
    </message>
    <message>
        <source>Result files</source>
        <translation>Archivos de resultados</translation>
    </message>
    <message>
        <source>Result files with vials to send</source>
        <translation>Archivos de resultados con viales por enviar</translation>
    </message>
    <message>
        <source>No result file in the results folder holds vials to send.</source>
        <translation>Ningún archivo de la carpeta de resultados contiene viales por enviar.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Results</name>
    <message>
        <source>Results</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>Debug is ticked on the test panel: nothing is sent to the LIMS from this window.</source>
        <translation>Debug está marcado en el panel de ensayo: desde esta ventana no se envía nada al LIMS.</translation>
    </message>
    <message>
        <source>Send accepted</source>
        <translation>Enviar aceptados</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Results  %1</source>
        <extracomment>the results window&apos;s title; %1 the batch name</extracomment>
        <translation>Resultados  %1</translation>
    </message>
    <message>
        <source>file written %1 · %2 rows</source>
        <translation>archivo escrito %1 · %2 filas</translation>
    </message>
    <message>
        <source>%1 to send · %2 to review · %3 sent</source>
        <translation>%1 por enviar · %2 por revisar · %3 enviados</translation>
    </message>
    <message>
        <source>Asking the LIMS for each component&apos;s history: %1 of %2</source>
        <translation>Consultando al LIMS el historial de cada componente: %1 de %2</translation>
    </message>
    <message>
        <source>Debug is ticked on the test panel: nothing was sent.</source>
        <translation>Debug está marcado en el panel de ensayo: no se ha enviado nada.</translation>
    </message>
    <message>
        <source>Nothing to send: every accepted vial is sent.</source>
        <translation>Nada que enviar: todos los viales aceptados están enviados.</translation>
    </message>
    <message>
        <source>Nothing was sent: there is no accepted vial left to send.</source>
        <translation>No se ha enviado nada: no queda ningún vial aceptado por enviar.</translation>
    </message>
    <message>
        <source>Sending %1 of %2: %3</source>
        <translation>Enviando %1 de %2: %3</translation>
    </message>
    <message>
        <source>The LIMS did not answer for %1. Sending stopped there; the vial is asked about before it is sent again.</source>
        <translation>El LIMS no ha respondido para %1. El envío se detuvo ahí; antes de volver a enviar el vial se consulta al LIMS.</translation>
    </message>
    <message>
        <source>Sending stopped: the send ledger beside the result file could not be written, so nothing more was sent. %1</source>
        <extracomment>%1 is the reason the file system gave</extracomment>
        <translation>Envío detenido: no se pudo escribir el registro de envíos junto al archivo de resultados, así que no se envió nada más. %1</translation>
    </message>
    <message>
        <source>Sent %1 of %2</source>
        <translation>Enviados %1 de %2</translation>
    </message>
    <message>
        <source> · refused %1</source>
        <translation> · rechazados %1</translation>
    </message>
    <message>
        <source> · LIMS awaits no count for %1</source>
        <translation> · el LIMS no espera recuento de %1</translation>
    </message>
    <message>
        <source> · not sent %1</source>
        <translation> · no enviados %1</translation>
    </message>
    <message>
        <source>%1 vial(s) jumped against their component&apos;s history and wait for review: they were not sent.</source>
        <translation>%1 vial(es) muestran un salto respecto al historial de su componente y esperan revisión: no se han enviado.</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Search</name>
    <message>
        <source>GO</source>
        <extracomment>The key that finds the rack of the work-order number typed.</extracomment>
        <translation>IR</translation>
    </message>
    <message>
        <source>CLR</source>
        <extracomment>The key that clears the work-order number typed.</extracomment>
        <translation>BORR.</translation>
    </message>
    <message>
        <source>REFRESH</source>
        <translation>ACTUALIZAR</translation>
    </message>
    <message>
        <source>GET RACK</source>
        <translation>TOMAR GRADILLA</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>SALIR</translation>
    </message>
    <message>
        <source>OUTSTANDING RACKS</source>
        <translation>GRADILLAS PENDIENTES</translation>
    </message>
    <message>
        <source>Outstanding racks</source>
        <translation>Gradillas pendientes</translation>
    </message>
    <message>
        <source>Work-order number</source>
        <translation>Número de orden de trabajo</translation>
    </message>
    <message>
        <source>Digit %1</source>
        <translation>Dígito %1</translation>
    </message>
    <message>
        <source>Find sample</source>
        <translation>Buscar muestra</translation>
    </message>
    <message>
        <source>Clear number</source>
        <translation>Borrar número</translation>
    </message>
    <message>
        <source>Refresh list</source>
        <translation>Actualizar lista</translation>
    </message>
    <message>
        <source>Get rack</source>
        <translation>Tomar gradilla</translation>
    </message>
    <message>
        <source>Exit search</source>
        <translation>Salir de la búsqueda</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Test</name>
    <message>
        <source>Test panel</source>
        <translation>Panel de ensayos</translation>
    </message>
    <message>
        <source>Instrument batch</source>
        <translation>Lote del instrumento</translation>
    </message>
    <message>
        <source>Place the control standard</source>
        <translation>Colocar el estándar de control</translation>
    </message>
    <message>
        <source>Results of the counter</source>
        <translation>Resultados del contador</translation>
    </message>
    <message>
        <source>Debug?</source>
        <extracomment>A check box for the developers: the station runs with the test folders.</extracomment>
        <translation>¿Depurar?</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_VialDetail</name>
    <message>
        <source>Vial</source>
        <translation>Vial</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Retest</source>
        <translation>Reensayo</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Vial %1 · position %2</source>
        <translation>Vial %1 · posición %2</translation>
    </message>
    <message>
        <source>State: %1</source>
        <translation>Estado: %1</translation>
    </message>
    <message>
        <source>The LIMS gave no history for this vial.</source>
        <translation>El LIMS no ha dado historial para este vial.</translation>
    </message>
    <message>
        <source>No earlier result of this component.</source>
        <translation>No hay resultados anteriores de este componente.</translation>
    </message>
    <message>
        <source>Earlier results of the component (newest first)</source>
        <translation>Resultados anteriores del componente (los más recientes primero)</translation>
    </message>
    <message>
        <source>Order a retest of %1? The LIMS gets a new particle-count test for it; this result is not sent.</source>
        <translation>¿Solicitar un reensayo de %1? El LIMS recibe un nuevo ensayo de recuento de partículas; este resultado no se envía.</translation>
    </message>
    <message>
        <source>The LIMS did not answer: whether a retest of %1 was ordered is not known. Look at its rack before ordering again.</source>
        <translation>El LIMS no ha respondido: no se sabe si se solicitó el reensayo de %1. Revise su gradilla antes de volver a solicitarlo.</translation>
    </message>
    <message>
        <source>The retest of %1 was ordered, but the send ledger could not be written: %2</source>
        <extracomment>%2 is the reason the file system gave</extracomment>
        <translation>Se solicitó el reensayo de %1, pero no se pudo escribir el registro de envíos: %2</translation>
    </message>
    <message>
        <source>The LIMS did not order a retest of %1: %2</source>
        <extracomment>%2 is the LIMS&apos;s own answer, shown as it came</extracomment>
        <translation>El LIMS no solicitó el reensayo de %1: %2</translation>
    </message>
    <message>
        <source>no answer row</source>
        <translation>sin fila de respuesta</translation>
    </message>
    <message>
        <source>%1 for %2? This result is not sent.</source>
        <extracomment>%1 the test action chosen (&quot;Hold the test&quot;), %2 the sample</extracomment>
        <translation>¿%1 para %2? Este resultado no se envía.</translation>
    </message>
    <message>
        <source>The LIMS did not answer: whether %1 was applied to %2 is not known.</source>
        <extracomment>%1 the LIMS&apos;s word for the test action (REMOVE, HOLD), %2 the sample</extracomment>
        <translation>El LIMS no ha respondido: no se sabe si se aplicó %1 a %2.</translation>
    </message>
    <message>
        <source>The LIMS did not apply %1 to %2: %3</source>
        <extracomment>%1 the LIMS&apos;s word for the test action, %2 the sample, %3 the LIMS&apos;s own answer</extracomment>
        <translation>El LIMS no aplicó %1 a %2: %3</translation>
    </message>
</context>
<context>
    <name>pcb::ui::ResultsTable</name>
    <message>
        <source>Pos</source>
        <extracomment>the results table&apos;s column of tray positions</extracomment>
        <translation>Pos.</translation>
    </message>
    <message>
        <source>Sample ID</source>
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>the ISO 4406 code column</extracomment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Avisos</translation>
    </message>
    <message>
        <source>State</source>
        <extracomment>the column of each row&apos;s state (to review, sent, ...)</extracomment>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Results of the batch, one row per vial</source>
        <translation>Resultados del lote, una fila por vial</translation>
    </message>
    <message>
        <source>Within %1</source>
        <extracomment>the control standard&apos;s row; %1 its certified code with its tolerance</extracomment>
        <translation>Dentro de %1</translation>
    </message>
    <message>
        <source>Not within %1</source>
        <translation>Fuera de %1</translation>
    </message>
    <message>
        <source>Control standard</source>
        <translation>Estándar de control</translation>
    </message>
</context>
<context>
    <name>pcb::ui::TrendPicture</name>
    <message>
        <source>Trend of the component&apos;s results</source>
        <translation>Tendencia de los resultados del componente</translation>
    </message>
    <message>
        <source>this vial</source>
        <translation>este vial</translation>
    </message>
</context>
<context>
    <name>pcb::ui::WaitingPicture</name>
    <message>
        <source>Waiting for the LIMS</source>
        <translation>Esperando al LIMS</translation>
    </message>
    <message>
        <source>Stop waiting</source>
        <extracomment>The button that gives up waiting for the LIMS&apos;s answer.</extracomment>
        <translation>Dejar de esperar</translation>
    </message>
    <message>
        <source>Data source %1</source>
        <extracomment>%1 is the name of the ODBC data source the station reaches the LIMS through.</extracomment>
        <translation>Origen de datos %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <extracomment>Seconds waited so far.</extracomment>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>pcbench</name>
    <message>
        <source> (The station log cannot be written: %1.)</source>
        <translation> (No se puede escribir el registro de la estación: %1.)</translation>
    </message>
    <message>
        <source>the station log cannot be written: %1.
</source>
        <translation>no se puede escribir el registro de la estación: %1.
</translation>
    </message>
    <message>
        <source>Usage: pcbench [--config FILE]
       pcbench [--config FILE] --tray-map BATCH_ID --output FILE.pdf
       pcbench [--config FILE] --results FILE [--format text|csv]
       pcbench --help | --version
</source>
        <translation>Uso: pcbench [--config ARCHIVO]
     pcbench [--config ARCHIVO] --tray-map ID_LOTE --output ARCHIVO.pdf
     pcbench [--config ARCHIVO] --results ARCHIVO [--format text|csv]
     pcbench --help | --version
</translation>
    </message>
    <message>
        <source>Try &apos;pcbench --help&apos;.
</source>
        <translation>Pruebe &apos;pcbench --help&apos;.
</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>
The bench program of the particle-count station: the technician&apos;s touch screen for
placing oil samples on the particle counter&apos;s tray and writing its run file.

  --config FILE   read the settings from FILE instead of $PCBENCH_CONFIG and
                  the settings files searched by default
  --tray-map BATCH_ID --output FILE.pdf
                  write the tray map of the batch with that id (as the LIMS
                  numbers it) as a one-page PDF, read through the station&apos;s
                  settings and data source; no window opens. It waits at most
                  %1 s for the LIMS to take its connection. Exit status 0 when
                  written, 1 no such batch, 3 the LIMS cannot be reached or
                  answers with an error, 4 the file cannot be written (only a
                  regular file or a link at FILE.pdf is replaced)
  --results FILE [--format text|csv]
                  read the counter&apos;s result file through the [results] profile of
                  the settings, find its batch (the file&apos;s name without its
                  extension) in the LIMS and print per place the sample id, the
                  ISO 4406 code, the counts per mL and the flags, then what would
                  be sent and what not, and why; csv prints one line per place.
                  Nothing is sent. It waits at most %2 s for the LIMS to take its
                  connection. Exit status 0 when printed, 1 no such batch,
                  3 the LIMS cannot be reached, 4 the result file is refused
  -h, --help      print this text and exit
  -v, --version   print the version and exit

Qt&apos;s own options (-platform NAME and the like) are accepted too.
The station log: the systemd journal under systemd (journalctl -t pcbench),
else $XDG_STATE_HOME/pcbench/station.log. See pcbench(1).
</source>
        <extracomment>The options&apos; names (--config ...), text and csv are typed as they stand; FILE and BATCH_ID name what is typed (as in the usage lines). Lines within 80 characters.</extracomment>
        <translation>
El programa de banco de la estación de recuento de partículas: la pantalla
táctil del técnico para colocar muestras de aceite en la bandeja del contador
de partículas y escribir su archivo de ejecución.

  --config ARCHIVO
                  lee la configuración de ARCHIVO en lugar de $PCBENCH_CONFIG
                  y de los archivos de configuración buscados por defecto
  --tray-map ID_LOTE --output ARCHIVO.pdf
                  escribe el plano de bandeja del lote con ese ID (tal como lo
                  numera el LIMS) como PDF de una página, leído con la
                  configuración y el origen de datos de la estación; no se abre
                  ninguna ventana. Espera como máximo %1 s a que el LIMS acepte
                  la conexión. Estado de salida 0 si se escribió, 1 no existe el
                  lote, 3 no se puede acceder al LIMS o responde con un error,
                  4 no se puede escribir el archivo (solo se reemplaza un
                  archivo normal o un enlace en ARCHIVO.pdf)
  --results ARCHIVO [--format text|csv]
                  lee el archivo de resultados del contador con el perfil
                  [results] de la configuración, busca su lote (el nombre del
                  archivo sin extensión) en el LIMS e imprime por posición el ID
                  de muestra, el código ISO 4406, los recuentos por mL y los
                  avisos, y luego qué se enviaría y qué no, y por qué; csv
                  imprime una línea por posición. No se envía nada. Espera como
                  máximo %2 s a que el LIMS acepte la conexión. Estado de salida
                  0 si se imprimió, 1 no existe el lote, 3 no se puede acceder
                  al LIMS, 4 se rechaza el archivo de resultados
  -h, --help      imprime este texto y sale
  -v, --version   imprime la versión y sale

También se aceptan las opciones propias de Qt (-platform NOMBRE y similares).
El registro de la estación: el diario de systemd bajo systemd
(journalctl -t pcbench), si no $XDG_STATE_HOME/pcbench/station.log.
Véase pcbench(1).
</translation>
    </message>
    <message>
        <source>--tray-map and --output go together.
</source>
        <translation>--tray-map y --output van juntos.
</translation>
    </message>
    <message>
        <source>--format goes with --results.
</source>
        <translation>--format va con --results.
</translation>
    </message>
    <message>
        <source>--results and --tray-map are two commands; give one.
</source>
        <translation>--results y --tray-map son dos órdenes; indique una.
</translation>
    </message>
    <message>
        <source>the format &apos;%1&apos; is neither text nor csv.
</source>
        <translation>el formato &apos;%1&apos; no es ni text ni csv.
</translation>
    </message>
    <message>
        <source>--results needs the name of a result file.
</source>
        <translation>--results necesita el nombre de un archivo de resultados.
</translation>
    </message>
    <message>
        <source>the batch id &apos;%1&apos; is not a batch number of the LIMS (1 to %2).
</source>
        <translation>el ID de lote &apos;%1&apos; no es un número de lote del LIMS (1 a %2).
</translation>
    </message>
    <message>
        <source>--output needs the name of the PDF file.
</source>
        <translation>--output necesita el nombre del archivo PDF.
</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>no existe</translation>
    </message>
    <message>
        <source>it is not a plain file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>the settings file &apos;%1&apos; cannot be read: %2.
</source>
        <translation>no se puede leer el archivo de configuración &apos;%1&apos;: %2.
</translation>
    </message>
</context>
</TS>
